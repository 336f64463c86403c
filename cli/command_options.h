// The options of the command and of each subcommand, each declared once with its help: the
// parser takes a subcommand's options from here and --help prints them from here, so that any
// other listing of the command's options (a manual page, a shell completion) can read the same
// table. The parameter options come from the parameter table instead (param_options.h).
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace solvane::cli {

// solvane --help, --version.
const std::vector<OptionSpec>& main_options();
const std::vector<OptionSpec>& render_options();
const std::vector<OptionSpec>& params_options();
const std::vector<OptionSpec>& about_options();

// One entry per option for --help: "  --depth 8|16|32       host depth (...)", every line of its
// help text in the column beside the options.
std::string option_help(const std::vector<OptionSpec>& options);

}  // namespace solvane::cli
