// Writing a file so that readers never see it half written.
#pragma once

#include <functional>
#include <string>

namespace solvane::sys {

// Calls write with the name of a new temporary file in path's folder, which write fills (the
// image libraries write files by name), then renames it onto path. When write raises or
// anything else fails, the temporary file is removed, path is left as it was, and a SystemError
// names the problem.
void write_file_atomically(const std::string& path,
                           const std::function<void(const std::string& temp_path)>& write);

// From now on a request to stop the process (Ctrl+C, a scheduler cancelling a job) first removes
// the temporary files of the writes in progress, so that a stopped run leaves whole files only.
// Call before any other thread starts.
void remove_unfinished_files_when_stopped();

// Raises a SystemError unless path's folder exists, so a render is not wasted on an output that
// cannot be written.
void check_output_folder(const std::string& path);

}  // namespace solvane::sys
