// The failures the command reports and the exit status of each. The image-file and system layers
// raise their own errors (ImageFileError, SystemError); exit_status maps every kind in one place.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "pf_types.h"

namespace solvane::cli {

enum ExitStatus { EXIT_OK = 0, EXIT_PLUGIN_ERROR = 1, EXIT_USAGE = 2 };

// A problem with the command line or with the plug-in module it names: exit status 2, nothing
// written. The message is one line that names the problem.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// A non-zero code returned by the plug-in: exit status 1, nothing written.
class PluginError : public std::runtime_error {
 public:
  PluginError(const std::string& step, PF_Err code)
      : std::runtime_error(step + " failed with plug-in error " + std::to_string(code)) {}
};

// The status a failure ends the command with: EXIT_USAGE for a usage error, a file that cannot
// be read or written (ImageFileError) and what the system refused (SystemError);
// EXIT_PLUGIN_ERROR for an error code of the plug-in (PluginError) and anything else.
ExitStatus exit_status(const std::exception& failure);

}  // namespace solvane::cli
