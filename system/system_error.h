// The one kind of failure the system layer reports: what the operating system refused (a file
// it cannot create, replace or reach, a folder that is not there), in one line that names the
// path and the reason. Callers map it to their own outcome; the command's is exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace solvane::sys {

class SystemError : public std::runtime_error {
 public:
  explicit SystemError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace solvane::sys
