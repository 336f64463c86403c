#include "atomic_file.h"

#include <exception>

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
    temp = create_temp_file(path);
  } catch (const std::exception& e) {
    fail(path, e.what());
  }
  std::string reason;
  try {
    write(temp);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (reason.empty()) reason = replace_file(temp, path);
  if (!reason.empty()) {
    remove_file(temp);
    fail(path, reason);
  }
}

}  // namespace solvane::sys
