; The folders the installer creates, and only those, go again with the uninstaller, and only when
; they are empty: a folder that existed before (the host's own plug-in folder, Program Files) or
; that holds someone else's files stays.
;
;   Push FOLDER
;   Call [un.]OutermostMissingFolder
;   Pop OUTERMOST   ; the outermost folder of FOLDER's chain that does not exist yet, or ""
;
;   Push FOLDER
;   Push OUTERMOST
;   Call [un.]RemoveCreatedFolders   ; FOLDER, then its parents up to OUTERMOST, while empty

!macro SOLVANE_FOLDER_FUNCTIONS UN
  Function ${UN}OutermostMissingFolder
    Exch $0
    Push $1
    StrCpy $1 ""
    ${Do}
      ${If} $0 == ""
      ${OrIf} ${FileExists} "$0\*.*"
        ${ExitDo}
      ${EndIf}
      StrCpy $1 $0
      ${GetParent} $0 $0
    ${Loop}
    StrCpy $0 $1
    Pop $1
    Exch $0
  FunctionEnd

  Function ${UN}RemoveCreatedFolders
    Exch $1 ; the outermost folder created
    Exch
    Exch $0 ; the folder
    Push $2
    Push $3
    ; Nothing was created, or the record is neither FOLDER nor one of its parents: leave
    ; everything as it is.
    StrLen $2 $1
    StrCpy $3 $0 1 $2 ; the character after the outermost folder's name in FOLDER
    StrCpy $2 $0 $2
    ${If} $3 == "\"
      StrCpy $3 ""
    ${EndIf}
    ${If} $1 != ""
    ${AndIf} $2 == $1
    ${AndIf} $3 == ""
      ${Do}
        ClearErrors
        RMDir $0
        ${If} ${Errors}
        ${OrIf} $0 == $1
          ${ExitDo}
        ${EndIf}
        ${GetParent} $0 $0
      ${LoopUntil} $0 == ""
    ${EndIf}
    Pop $3
    Pop $2
    Pop $0
    Pop $1
  FunctionEnd
!macroend
