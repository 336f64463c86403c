// The command's subcommands, each with its options (their table and help in command_options.h)
// and whether it takes the parameter options. The parser reads this list, and so do the manual
// page and the shell completion, so none of them can offer an option the others do not know.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace solvane::cli {

struct Subcommand {
  const char* name;  // "render"
  std::vector<OptionSpec> options;
  bool with_params;  // takes the parameter options of the parameter table
};

// In the order the main help lists them.
const std::vector<Subcommand>& subcommands();

// The entry named name; raises std::invalid_argument for a name the list does not hold.
const Subcommand& subcommand(const std::string& name);

// Parses the words after the subcommand's name with its options (see parse_command_line).
CommandLine parse_subcommand(const std::string& name, const std::vector<std::string>& args);

}  // namespace solvane::cli
