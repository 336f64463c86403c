#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "system.h"
#include "system_error.h"

namespace solvane::sys {

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

size_t name_start(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::uint64_t file_size(std::FILE* file) {
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0) throw SystemError(std::strerror(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

std::string folder_problem(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) return std::strerror(errno);
  return S_ISDIR(info.st_mode) ? "" : std::strerror(ENOTDIR);
}

std::string create_temp_file(const std::string& path) {
  // mkstemps makes the name unique, and the file it creates holds the name while the caller
  // opens it again by name.
  const size_t name = name_start(path);
  std::string temp = path.substr(0, name) + "." + path.substr(name) + ".XXXXXX.tmp";
  const int fd = ::mkstemps(temp.data(), 4);
  if (fd < 0) throw SystemError(std::strerror(errno));
  int error = ::fchmod(fd, 0644) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw SystemError(std::strerror(error));
  }
  return temp;
}

std::string replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? "" : std::strerror(errno);
}

void remove_file(const std::string& path) {
  ::unlink(path.c_str());
}

void on_stop_request(void (*stop)()) {
  sigset_t signals;
  sigemptyset(&signals);
  bool any = false;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One the process was started with ignored (SIGHUP under nohup, SIGINT in a script's
    // background job) stays ignored.
    struct sigaction action = {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&signals, signal);
      any = true;
    }
  }
  if (!any) return;
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, stop] {
    int signal = 0;
    while (::sigwait(&signals, &signal) != 0) {
    }
    stop();
    // Ended by the signal itself, so that the shell or the scheduler sees why.
    ::signal(signal, SIG_DFL);
    sigset_t received;
    sigemptyset(&received);
    sigaddset(&received, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &received, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }).detach();
}

std::string executable_path() {
  // /proc/self/exe names the file that was run, links resolved, wherever it was called from.
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
      throw SystemError(std::string("cannot find the solvane executable's own path: ") +
                        std::strerror(errno));
    if (static_cast<size_t>(length) < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

bool stderr_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

double peak_resident_mb() {
  struct rusage usage = {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

}  // namespace solvane::sys
