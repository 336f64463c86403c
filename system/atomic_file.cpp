#include "atomic_file.h"

#include <exception>
#include <mutex>
#include <set>

#include "system.h"
#include "system_error.h"

namespace solvane::sys {
namespace {

// With its separator, so that roots ("/", "C:\\") and a drive's current folder ("C:") stay what
// they are.
std::string folder_of(const std::string& path) {
  const size_t name = name_start(path);
  return name == 0 ? "." : path.substr(0, name);
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw SystemError("cannot write '" + path + "': " + reason);
}

// The temporary files of the writes in progress. A file is created and listed, and renamed or
// removed and delisted, under the lock, so a stop request that holds it sees every temporary
// file there is. Never destroyed: a request may come while the process exits.
struct UnfinishedFiles {
  std::mutex mutex;
  std::set<std::string> paths;
};

UnfinishedFiles& unfinished_files() {
  static auto* files = new UnfinishedFiles;
  return *files;
}

std::string begin_write(const std::string& path) {
  UnfinishedFiles& files = unfinished_files();
  const std::lock_guard<std::mutex> lock(files.mutex);
  std::string temp = create_temp_file(path);
  files.paths.insert(temp);
  return temp;
}

// Renames the finished file onto path, or removes it when reason says the write failed or the
// rename does; the reason of the failure, empty when there is none.
std::string end_write(const std::string& temp, const std::string& path, std::string reason) {
  UnfinishedFiles& files = unfinished_files();
  const std::lock_guard<std::mutex> lock(files.mutex);
  if (reason.empty()) reason = replace_file(temp, path);
  if (!reason.empty()) remove_file(temp);
  files.paths.erase(temp);
  return reason;
}

void remove_unfinished_files() {
  UnfinishedFiles& files = unfinished_files();
  // Held until the process ends: no write begins or ends after this.
  files.mutex.lock();
  for (const std::string& temp : files.paths) remove_file(temp);
}

}  // namespace

void check_output_folder(const std::string& path) {
  const std::string problem = folder_problem(folder_of(path));
  if (!problem.empty()) fail(path, problem);
}

void write_file_atomically(const std::string& path,
                           const std::function<void(const std::string& temp_path)>& write) {
  // The temporary file lies in the target folder so that the rename never crosses file systems.
  std::string temp;
  try {
    temp = begin_write(path);
  } catch (const std::exception& e) {
    fail(path, e.what());
  }
  std::string reason;
  try {
    write(temp);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  reason = end_write(temp, path, reason);
  if (!reason.empty()) fail(path, reason);
}

void remove_unfinished_files_when_stopped() {
  on_stop_request(remove_unfinished_files);
}

}  // namespace solvane::sys
