#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cli_error.h"

namespace solvane::cli {
namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void fail(const std::string& path, int error) {
  throw UsageError("cannot write '" + path + "': " + std::strerror(error));
}

}  // namespace

void check_output_folder(const std::string& path) {
  const std::string folder = folder_of(path);
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) fail(path, errno);
  if (!S_ISDIR(info.st_mode)) fail(path, ENOTDIR);
}

void write_file_atomically(const std::string& path,
                           const std::function<void(const std::string& temp_path)>& write) {
  // A hidden name ending in .tmp, in the target folder so that the rename never crosses file
  // systems; mkstemps makes it unique among concurrent frames and processes, and the file it
  // creates holds the name while write opens it again.
  std::string temp = folder_of(path) + "/." + base_of(path) + ".XXXXXX.tmp";
  const int fd = ::mkstemps(temp.data(), 4);
  if (fd < 0) fail(path, errno);
  int error = ::fchmod(fd, 0644) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  std::string reason;
  if (error == 0) {
    try {
      write(temp);
    } catch (const std::exception& e) {
      reason = e.what();
    }
  }
  if (error == 0 && reason.empty() && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0 || !reason.empty()) {
    ::unlink(temp.c_str());
    if (!reason.empty()) throw UsageError("cannot write '" + path + "': " + reason);
    fail(path, error);
  }
}

}  // namespace solvane::cli
