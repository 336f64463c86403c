// Where the command finds the plug-in module when --plugin does not name one.
#pragma once

#include <string>

#include "command_line.h"

namespace solvane::cli {

// The module at its fixed place relative to the running executable's own folder: the installed
// layout (bin/solvane and lib/solvane/ on Linux; solvane.exe beside Solvane.aex on Windows),
// which the build tree mirrors. No build path is compiled
// in, so an installed tree keeps working after it has been moved.
std::string default_plugin_path();

// The module --plugin names, or the default one. The default is looked up only when needed.
std::string plugin_path(const CommandLine& line);

}  // namespace solvane::cli
