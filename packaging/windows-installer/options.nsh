; The installer's command line and the folders it is given. Deployment scripts run it as
;   Solvane-<version>-setup.exe /S [/ADDTOPATH] [/PLUGINDIR=folder] [/D=folder]
; An option this installer does not know stops it (a misspelt /PLUGINDIR= must not put the
; plug-in somewhere else), and so does a folder that is not a full path: a silent install has
; nobody to ask.

Function TrimSpaces
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1
    ${IfThen} $1 != " " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 "" 1
  ${Loop}
  ${Do}
    StrCpy $1 $0 1 -1
    ${IfThen} $1 != " " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

; Push OPTION; Call CheckOption: sets $Problem unless OPTION is one this installer knows. NSIS
; reads /S and /NCRC in capitals only; ${GetOptions} reads ours in any case.
Function CheckOption
  Exch $0
  Push $1
  Push $0
  Call TrimSpaces
  Pop $0
  StrCpy $1 $0 11
  ${If} $Problem == ""
  ${AndIf} $0 != ""
  ${AndIf} $0 S!= "/S"
  ${AndIf} $0 S!= "/NCRC"
  ${AndIf} $0 != "/ADDTOPATH"
  ${AndIf} $1 != "/PLUGINDIR="
    StrCpy $Problem "unknown option $0. The options are /S (silent), /ADDTOPATH, /PLUGINDIR=folder and, last, /D=folder."
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Push PARAMETERS (without the program, and without /D=, which NSIS has taken off already);
; Call CheckOptions: sets $Problem for the first option this installer does not know. Options
; start at a "/" outside quotes, as ${GetOptions} reads them.
Function CheckOptions
  Exch $0
  Push $1 ; position
  Push $2 ; the character there
  Push $3 ; the quote open, or ""
  Push $4 ; the option so far
  StrCpy $1 0
  StrCpy $3 ""
  StrCpy $4 ""
  ${Do}
    StrCpy $2 $0 1 $1
    ${If} $2 == ""
      Push $4
      Call CheckOption
      ${ExitDo}
    ${EndIf}
    ${If} $2 == "/"
    ${AndIf} $3 == ""
      Push $4
      Call CheckOption
      StrCpy $4 ""
    ${ElseIf} $2 == '"'
      ${If} $3 == ""
        StrCpy $3 '"'
      ${Else}
        StrCpy $3 ""
      ${EndIf}
    ${EndIf}
    StrCpy $4 "$4$2"
    IntOp $1 $1 + 1
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Call CheckDirOption: sets $Problem when the text after /D= is not a folder's full path. NSIS
; takes the rest of the command line there and drops what Windows does not allow in a name, so an
; option after it would quietly become part of the folder's name: the check reads the command line
; as it was given.
Function CheckDirOption
  Push $0
  Push $1
  System::Call 'kernel32::GetCommandLineW() p .r0'
  ; NSIS reads /D= in capitals only.
  System::Call 'shlwapi::StrStrW(p r0, w " /D=") p .r0'
  ${If} $0 P<> 0
    IntPtrOp $0 $0 + 8 ; past the four characters " /D="
    System::Call 'kernel32::lstrcpynW(w .r1, p r0, i ${NSIS_MAX_STRLEN})'
    Push $1
    Push "command's folder"
    Call FullFolder
    Pop $1
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Push FOLDER; Push WHAT (words for the message); Call FullFolder; Pop FOLDER: the folder as a
; full path without a trailing "\" and without "." or ".." parts. Sets $Problem when it is not a
; full path (C:\... or \\server\share\...), is the top of a drive, or holds a character no
; Windows name can hold: a "/" there means text after /D=, which takes the rest of the line.
Function FullFolder
  Exch $1 ; what
  Exch
  Exch $0 ; the folder
  Push $2
  Push $3
  StrCpy $2 $0 2 ; \\ for a share
  StrCpy $3 $0 2 1 ; :\ after a drive letter
  ${If} $2 != "\\"
  ${AndIf} $3 != ":\"
    !insertmacro SOLVANE_PROBLEM "the $1 '$0' is not a full path (C:\... or \\server\share\...)."
  ${Else}
    StrCpy $2 $0 "" 2
    StrCpy $3 '/*?"<>|:'
    System::Call 'shlwapi::StrPBrkW(w r2, w r3) p .r3'
    ${If} $3 P<> 0
      !insertmacro SOLVANE_PROBLEM "the $1 '$0' holds a character Windows does not allow in a name (/D= takes the rest of the line, so it comes last)."
    ${Else}
      ; The Windows function itself: NSIS's GetFullPathName wants the folder to exist.
      System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r0, p 0)'
      StrCpy $2 $0 1 -1
      ${If} $2 == "\"
        StrCpy $0 $0 -1
      ${EndIf}
      StrCpy $2 $0 "" 2
      ${If} $2 == ""
        !insertmacro SOLVANE_PROBLEM "the $1 '$0' is the top of a drive; choose a folder in it."
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Exch $0
  Exch
  Pop $1
FunctionEnd
