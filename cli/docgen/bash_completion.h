// The bash completion of solvane, for bash-completion's loader: the commands, each command's
// options, the words of the parameters' choices and of other values with a fixed set, and the
// image files of the formats the command reads and writes.
#pragma once

#include <string>

#include "command_reference.h"

namespace solvane::docgen {

// Raises std::runtime_error for a word that is not safe to write into the script unquoted.
std::string bash_completion(const CommandReference& reference);

}  // namespace solvane::docgen
