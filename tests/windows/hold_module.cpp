// Keeps a module loaded, as a running host keeps its plug-ins, until its standard input closes.
// The installer tests start it on an installed Solvane.aex: Windows then refuses to open that
// file for writing, and setup must stop without replacing anything.
//   hold_module PATH
// Prints "holding" once the module is loaded; exits 1 when it cannot be loaded.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count != 2) {
    std::fputs("usage: hold_module PATH\n", stderr);
    return 2;
  }
  HMODULE module = LoadLibraryW(args[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "hold_module: cannot load %ls (Windows error %lu)\n", args[1],
                 GetLastError());
    return 1;
  }
  std::puts("holding");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  FreeLibrary(module);
  LocalFree(args);
  return 0;
}
