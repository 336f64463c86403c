; One entry of the system PATH, added at its end and taken out again, everything else left as it
; was. The PATH lives in the registry (HKLM, REG_EXPAND_SZ) and is often longer than the 1024
; characters an NSIS string holds, so it is read, searched and rewritten in buffers of its own
; size through the Windows API: a long PATH is never cut short.
;
;   Push ENTRY
;   Push add|remove
;   Call [un.]EditPathEntry
;   Pop RESULT   ; changed, unchanged (add: already there; remove: not there) or an error message
;
; add appends ";ENTRY" (or "ENTRY;" when the PATH ends with a separator) unless the PATH holds
; ENTRY already (any case); remove takes out ENTRY with the separator before it (after it, when
; ENTRY is first), so that adding and removing gives back the same value byte for byte.

!define SOLVANE_ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

!macro SOLVANE_PATH_ENTRY_FUNCTIONS UN
  Function ${UN}EditPathEntry
    Exch $R0 ; add or remove
    Exch
    Exch $R1 ; the entry
    Push $R2 ; the key
    Push $R3 ; the value's type
    Push $R4 ; its size in bytes
    Push $R5 ; buffer: the value
    Push $R6 ; buffer: ";" value ";"
    Push $R7 ; buffer: the new value
    Push $R8 ; where ";ENTRY;" starts in $R6, or 0
    Push $R9 ; the result
    Push $0
    Push $1
    Push $2
    StrCpy $R9 ""
    StrCpy $R5 0
    StrCpy $R6 0
    StrCpy $R7 0
    ; HKEY_LOCAL_MACHINE, sign-extended as Windows defines it; KEY_READ | KEY_SET_VALUE.
    System::Call 'advapi32::RegOpenKeyExW(p -2147483646, w "${SOLVANE_ENVIRONMENT_KEY}", i 0, i 0x2001B, *p .R2) i .r0'
    ${If} $0 <> 0
      StrCpy $R9 "cannot open HKLM\${SOLVANE_ENVIRONMENT_KEY} (Windows error $0)"
      Goto done
    ${EndIf}
    System::Call 'advapi32::RegQueryValueExW(p R2, w "Path", p 0, *i .R3, p 0, *i .R4) i .r0'
    ${If} $0 = 2 ; ERROR_FILE_NOT_FOUND: no PATH yet
      StrCpy $R3 2 ; REG_EXPAND_SZ
      StrCpy $R4 0
    ${ElseIf} $0 <> 0
      StrCpy $R9 "cannot read the PATH (Windows error $0)"
      Goto close
    ${ElseIf} $R3 <> 1 ; REG_SZ
    ${AndIf} $R3 <> 2
      StrCpy $R9 "the PATH in HKLM\${SOLVANE_ENVIRONMENT_KEY} is not a string (type $R3)"
      Goto close
    ${EndIf}
    ; Zero-filled, with room for a terminator the stored value may lack.
    IntOp $0 $R4 + 4
    System::Alloc $0
    Pop $R5
    ${If} $R4 > 0
      System::Call 'advapi32::RegQueryValueExW(p R2, w "Path", p 0, p 0, p R5, *i R4 R4) i .r0'
      ${If} $0 <> 0
        StrCpy $R9 "cannot read the PATH (Windows error $0)"
        Goto close
      ${EndIf}
    ${EndIf}
    IntOp $0 $R4 + 8
    System::Alloc $0
    Pop $R6
    System::Call 'kernel32::lstrcpyW(p R6, w ";")'
    System::Call 'kernel32::lstrcatW(p R6, p R5)'
    System::Call 'kernel32::lstrcatW(p R6, w ";")'
    System::Call 'shlwapi::StrStrIW(p R6, w ";$R1;") p .R8'
    StrLen $1 $R1
    IntOp $0 $1 * 2
    IntOp $0 $0 + $R4
    IntOp $0 $0 + 8
    System::Alloc $0
    Pop $R7
    System::Call 'kernel32::lstrlenW(p R5) i .r2' ; characters in the value
    ${If} $R0 == "add"
      ${If} $R8 P<> 0
        StrCpy $R9 "unchanged"
        Goto close
      ${EndIf}
      System::Call 'kernel32::lstrcpyW(p R7, p R5)'
      ${If} $2 = 0
        System::Call 'kernel32::lstrcatW(p R7, w "$R1")'
      ${Else}
        ; The value's last character.
        IntOp $0 $2 - 1
        IntOp $0 $0 * 2
        IntPtrOp $0 $R5 + $0
        System::Call 'kernel32::lstrcmpW(p r0, w ";") i .r0'
        ${If} $0 = 0
          System::Call 'kernel32::lstrcatW(p R7, w "$R1;")'
        ${Else}
          System::Call 'kernel32::lstrcatW(p R7, w ";$R1")'
        ${EndIf}
      ${EndIf}
    ${Else}
      ${If} $R8 P= 0
        StrCpy $R9 "unchanged"
        Goto close
      ${EndIf}
      ; $0: where the entry starts in the value, in characters; the cut is [$0, $1).
      IntPtrOp $0 $R8 - $R6
      IntOp $0 $0 / 2
      IntOp $1 $0 + $1
      ${If} $0 > 0
        IntOp $0 $0 - 1
      ${ElseIf} $1 < $2
        IntOp $1 $1 + 1
      ${EndIf}
      IntOp $0 $0 + 1
      System::Call 'kernel32::lstrcpynW(p R7, p R5, i r0)'
      IntOp $1 $1 * 2
      IntPtrOp $1 $R5 + $1
      System::Call 'kernel32::lstrcatW(p R7, p r1)'
    ${EndIf}
    System::Call 'kernel32::lstrlenW(p R7) i .r0'
    IntOp $0 $0 + 1
    IntOp $0 $0 * 2
    System::Call 'advapi32::RegSetValueExW(p R2, w "Path", i 0, i R3, p R7, i r0) i .r0'
    ${If} $0 <> 0
      StrCpy $R9 "cannot write the PATH (Windows error $0)"
      Goto close
    ${EndIf}
    StrCpy $R9 "changed"
    close:
    System::Call 'advapi32::RegCloseKey(p R2)'
    ; Programs started from now on, Explorer's included, see the new PATH.
    ${If} $R9 == "changed"
      System::Call 'user32::SendMessageTimeoutW(p 0xFFFF, i 0x1A, p 0, w "Environment", i 2, i 5000, *p .r0)'
    ${EndIf}
    done:
    ${If} $R5 P<> 0
      System::Free $R5
    ${EndIf}
    ${If} $R6 P<> 0
      System::Free $R6
    ${EndIf}
    ${If} $R7 P<> 0
      System::Free $R7
    ${EndIf}
    StrCpy $R0 $R9
    Pop $2
    Pop $1
    Pop $0
    Pop $R9
    Pop $R8
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
  FunctionEnd
!macroend
