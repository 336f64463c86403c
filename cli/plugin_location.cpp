#include "plugin_location.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace solvane::cli {

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "\\/";

std::string executable_path() {
  // Long paths are allowed; grow the buffer until the name fits.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw std::runtime_error("cannot find the solvane executable's own path");
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}
#else
constexpr char kSeparators[] = "/";

std::string executable_path() {
  // /proc/self/exe names the file that was run, links resolved, wherever it was called from.
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
      throw std::runtime_error(std::string("cannot find the solvane executable's own path: ") +
                               std::strerror(errno));
    if (static_cast<size_t>(length) < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}
#endif

}  // namespace

std::string default_plugin_path() {
  const std::string exe = executable_path();
  const std::string folder = exe.substr(0, exe.find_last_of(kSeparators) + 1);
  return folder + SOLVANE_MODULE_FROM_BIN + "/" + SOLVANE_MODULE_FILE_NAME;
}

std::string plugin_path(const CommandLine& line) {
  return line.has("--plugin") ? line.value_or("--plugin", "") : default_plugin_path();
}

}  // namespace solvane::cli
