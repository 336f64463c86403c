; The installed set is replaced as a whole. Every new file goes into its folder under a temporary
; name first; only when all are there do the old files step aside (renamed) and the new ones take
; their names, and only then are the old ones deleted. A failure on the way puts every old file
; back and removes every new one, so a failed install leaves the set as it found it. The host
; loads only *.aex files and never sees the temporary names.
;
; The targets are every installed file and the uninstaller in $INSTDIR, and the module in
; $PluginDir unless that is $INSTDIR. Each step below takes a target's FOLDER and NAME; its new
; content is $PLUGINSDIR\payload\NAME. A step that fails sets $Problem (report.nsh), and the steps
; after it do nothing.

!define SOLVANE_NEW ".solvane-new"
!define SOLVANE_OLD ".solvane-old"

!macro SOLVANE_FOR_EACH_TARGET STEP
  !define /redef SOLVANE_STEP ${STEP}
  !insertmacro SOLVANE_FOR_EACH_INSTALLED_FILE SOLVANE_STEP_IN_INSTALL_FOLDER
  !insertmacro ${STEP} "$INSTDIR" "${SOLVANE_UNINSTALLER}"
  ${If} $PluginDir != $INSTDIR
    !insertmacro ${STEP} "$PluginDir" "${SOLVANE_MODULE}"
  ${EndIf}
!macroend

!macro SOLVANE_STEP_IN_INSTALL_FOLDER NAME
  !insertmacro ${SOLVANE_STEP} "$INSTDIR" "${NAME}"
!macroend

; The new content, unpacked once into the installer's own temporary folder.
!macro SOLVANE_UNPACK NAME
  File "/oname=$PLUGINSDIR\payload\${NAME}" "${SOLVANE_PAYLOAD}/${NAME}"
!macroend

; What an interrupted earlier run left: an old file that had stepped aside goes back to its name
; if nothing took it; the temporary names go.
!macro SOLVANE_STEP_RECOVER FOLDER NAME
  ${IfNot} ${FileExists} "${FOLDER}\${NAME}"
  ${AndIf} ${FileExists} "${FOLDER}\${NAME}${SOLVANE_OLD}"
    Rename "${FOLDER}\${NAME}${SOLVANE_OLD}" "${FOLDER}\${NAME}"
  ${EndIf}
  Delete "${FOLDER}\${NAME}${SOLVANE_OLD}"
  Delete "${FOLDER}\${NAME}${SOLVANE_NEW}"
!macroend

; A file that is there must be free to replace or remove: not read-only, and not held open by
; another program (a host that has loaded the module, a running solvane.exe).
!macro SOLVANE_STEP_CHECK FOLDER NAME
  ${If} $Problem == ""
  ${AndIf} ${FileExists} "${FOLDER}\${NAME}"
    ${GetFileAttributes} "${FOLDER}\${NAME}" "READONLY" $0
    ${If} $0 == 1
      StrCpy $Problem "${FOLDER}\${NAME} is read-only, so it cannot be replaced or removed. Clear its read-only attribute and run this again. Nothing was changed."
    ${Else}
      ClearErrors
      FileOpen $0 "${FOLDER}\${NAME}" a
      ${If} ${Errors}
        StrCpy $Problem "${FOLDER}\${NAME} is in use, so it cannot be replaced or removed. Quit After Effects and any other program that uses it (solvane.exe too), then run this again. Nothing was changed."
      ${Else}
        FileClose $0
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

; The uninstaller's check: the uninstaller itself is running when started with _?=.
!macro SOLVANE_STEP_CHECK_REMOVAL FOLDER NAME
  !if "${NAME}" != "${SOLVANE_UNINSTALLER}"
    !insertmacro SOLVANE_STEP_CHECK "${FOLDER}" "${NAME}"
  !endif
!macroend

!macro SOLVANE_STEP_STAGE FOLDER NAME
  ${If} $Problem == ""
    System::Call 'kernel32::CopyFileW(w "$PLUGINSDIR\payload\${NAME}", w "${FOLDER}\${NAME}${SOLVANE_NEW}", i 0) i .r0 ?e'
    Pop $1
    ${If} $0 = 0
      StrCpy $Problem "cannot write ${FOLDER}\${NAME}${SOLVANE_NEW} (Windows error $1). Nothing was changed."
    ${EndIf}
  ${EndIf}
!macroend

; Undoes SOLVANE_STEP_STAGE for every target, staged or not.
!macro SOLVANE_STEP_DISCARD FOLDER NAME
  Delete "${FOLDER}\${NAME}${SOLVANE_NEW}"
!macroend

!macro SOLVANE_STEP_SWAP FOLDER NAME
  ${If} $Problem == ""
    ClearErrors
    ${If} ${FileExists} "${FOLDER}\${NAME}"
      Rename "${FOLDER}\${NAME}" "${FOLDER}\${NAME}${SOLVANE_OLD}"
    ${EndIf}
    ${IfNot} ${Errors}
      Rename "${FOLDER}\${NAME}${SOLVANE_NEW}" "${FOLDER}\${NAME}"
    ${EndIf}
    ${If} ${Errors}
      StrCpy $Problem "cannot replace ${FOLDER}\${NAME}. Nothing was changed."
    ${EndIf}
  ${EndIf}
!macroend

; Undoes SOLVANE_STEP_SWAP for every target. Until a target is swapped its new file keeps the
; temporary name, so a target without one has been swapped.
!macro SOLVANE_STEP_SWAP_BACK FOLDER NAME
  ${If} ${FileExists} "${FOLDER}\${NAME}${SOLVANE_NEW}"
    ${IfNot} ${FileExists} "${FOLDER}\${NAME}"
    ${AndIf} ${FileExists} "${FOLDER}\${NAME}${SOLVANE_OLD}"
      Rename "${FOLDER}\${NAME}${SOLVANE_OLD}" "${FOLDER}\${NAME}"
    ${EndIf}
    Delete "${FOLDER}\${NAME}${SOLVANE_NEW}"
  ${Else}
    Delete "${FOLDER}\${NAME}"
    ${If} ${FileExists} "${FOLDER}\${NAME}${SOLVANE_OLD}"
      Rename "${FOLDER}\${NAME}${SOLVANE_OLD}" "${FOLDER}\${NAME}"
    ${EndIf}
  ${EndIf}
!macroend

!macro SOLVANE_STEP_DROP_OLD FOLDER NAME
  Delete /REBOOTOK "${FOLDER}\${NAME}${SOLVANE_OLD}"
!macroend

; The uninstaller's: every installed file but the uninstaller itself, which goes last.
!macro SOLVANE_STEP_REMOVE FOLDER NAME
  !if "${NAME}" != "${SOLVANE_UNINSTALLER}"
    ClearErrors
    Delete "${FOLDER}\${NAME}"
    ${If} ${Errors}
    ${AndIf} $Problem == ""
      StrCpy $Problem "cannot remove ${FOLDER}\${NAME}."
    ${EndIf}
  !endif
!macroend
