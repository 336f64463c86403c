/*
 * Holds the one list of subcommands and parses a subcommand's words with the options and parameter
 * flag of its entry.
 */
#include "subcommands.h"

#include <stdexcept>

#include "command_options.h"

namespace solvane::cli {

const std::vector<Subcommand>& subcommands() {
  // Built on the first call and kept for the program's life, so the returned references stay
  // valid.
  static const std::vector<Subcommand> kSubcommands = {
      {"render", render_options(), true},
      {"params", params_options(), true},
      {"about", about_options(), false},
  };
  return kSubcommands;
}

const Subcommand& subcommand(const std::string& name) {
  for (const Subcommand& entry : subcommands())
    if (name == entry.name) return entry;
  throw std::invalid_argument("no subcommand '" + name + "'");
}

CommandLine parse_subcommand(const std::string& name, const std::vector<std::string>& args) {
  const Subcommand& entry = subcommand(name);
  // Each entry's name is passed on, so messages use the registered name.
  return parse_command_line(entry.name, args, entry.options, entry.with_params);
}

}  // namespace solvane::cli
