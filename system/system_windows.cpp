#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "system.h"
#include "system_error.h"

namespace solvane::sys {
namespace {

std::string utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  result.pop_back();  // the terminating zero
  return result;
}

// The system's text for an error code, without its line break.
std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? utf8(text) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

void (*stop_handler)() = nullptr;

// Runs on a thread the system starts for the event. TerminateProcess, not ExitProcess: no
// library's shutdown code runs in a process stopped in the middle of its work.
BOOL WINAPI on_console_event(DWORD) {
  stop_handler();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

std::wstring wide(const std::string& utf8_text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8_text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8_text.c_str(), -1, result.data(), length);
  result.pop_back();
  return result;
}

std::vector<std::string> arguments(int, char**) {
  // The narrow argv is in the active code page, which cannot hold every file name: the wide
  // command line can.
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) throw SystemError("cannot read the command line");
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(utf8(words[i]));
  LocalFree(words);
  return result;
}

size_t name_start(const std::string& path) {
  const auto separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::uint64_t file_size(std::FILE* file) {
  const __int64 size = _filelengthi64(_fileno(file));
  if (size < 0) throw SystemError(std::strerror(errno));
  return static_cast<std::uint64_t>(size);
}

std::string folder_problem(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return system_message(GetLastError());
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? "" : std::strerror(ENOTDIR);
}

std::string create_temp_file(const std::string& path) {
  // The process id and a counter make the name unique among this process's frames and other
  // processes; CREATE_NEW fails rather than reuse a name left behind, and the next is tried.
  static std::atomic<unsigned long long> counter{0};
  const size_t name = name_start(path);
  for (;;) {
    const std::string temp = path.substr(0, name) + "." + path.substr(name) + "." +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + ".tmp";
    HANDLE file = CreateFileW(wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return temp;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS) throw SystemError(system_message(error));
  }
}

std::string replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return "";
  return system_message(GetLastError());
}

void remove_file(const std::string& path) {
  DeleteFileW(wide(path).c_str());
}

void on_stop_request(void (*stop)()) {
  // A process started with Ctrl+C ignored is not sent it: the handler never sees it.
  stop_handler = stop;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

std::string executable_path() {
  // Long paths are allowed; grow the buffer until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw SystemError("cannot find the solvane executable's own path");
    if (length < path.size()) return utf8(path.substr(0, length).c_str());
    path.resize(path.size() * 2);
  }
}

bool stderr_is_terminal() {
  if (!_isatty(_fileno(stderr))) return false;
  // The bar is redrawn with terminal escapes, which a console interprets only once asked to
  // (Windows 10 and later); a console that refuses gets no bar.
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return GetConsoleMode(console, &mode) &&
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

double peak_resident_mb() {
  // K32GetProcessMemoryInfo lives in kernel32.dll (Windows 7 and later), so the command needs
  // no psapi.dll.
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

}  // namespace solvane::sys
