; How the installer and the uninstaller say why they stop. Deployment scripts run them silently,
; where no message box appears, so the message also goes to the process's standard error (in
; UTF-8), which a script keeps by redirecting it, and the exit status becomes 2. Run by hand, the
; message box shows it.

; Why the run stops, or "" while all goes well. Every step that can fail sets it and the steps
; after it do nothing.
Var Problem

; Sets $Problem unless an earlier step has: the first failure is the one to report.
!macro SOLVANE_PROBLEM TEXT
  ${If} $Problem == ""
    StrCpy $Problem "${TEXT}"
  ${EndIf}
!macroend

!macro SOLVANE_REPORT_FUNCTIONS UN
  ; Push MESSAGE; Call ${UN}StopWith. The caller then stops (Abort) without changing anything more.
  Function ${UN}StopWith
    Exch $0
    Push $1
    Push $2
    Push $3
    DetailPrint "$0"
    StrCpy $1 "$(^Name): $0$\r$\n"
    ; The UTF-8 form's size, its terminating zero included.
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r2'
    System::Alloc $2
    Pop $3
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p r3, i r2, p 0, p 0)'
    IntOp $2 $2 - 1
    ; STD_ERROR_HANDLE; without a redirected standard error the write fails and nothing happens.
    System::Call 'kernel32::GetStdHandle(i -12) p .r1'
    System::Call 'kernel32::WriteFile(p r1, p r3, i r2, *i .r2, p 0)'
    System::Free $3
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    SetErrorLevel 2
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
