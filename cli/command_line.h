// Splitting a subcommand's arguments into positionals, its own options and parameter options.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "param_options.h"

namespace solvane::cli {

// One option of the command or a subcommand. The options are declared once, with their help
// (command_options.h): the parser reads the name and whether it takes a value, --help the rest.
struct OptionSpec {
  const char* name;  // "--depth"
  bool takes_value;
  const char* value = nullptr;  // how the help shows the value: "8|16|32", "N", "PATH"
  const char* help = nullptr;   // what it does, its lines broken by '\n'
};

struct CommandLine {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;  // options with a value; the last one given wins
  std::vector<std::string> switches;          // options without a value, in order
  std::vector<ParamSetting> params;           // parameter options, in order
  bool help = false;

  bool has(const std::string& option) const;
  // The option's value, or fallback when it was not given.
  std::string value_or(const std::string& option, const std::string& fallback) const;
};

// Parses args (the words after the subcommand). Options take their value as the next word or
// after "="; "--" ends the options. with_params admits the parameter options. Raises a UsageError
// for an unknown option, a missing value, or a value given to an option that takes none.
CommandLine parse_command_line(const std::string& command, const std::vector<std::string>& args,
                               const std::vector<OptionSpec>& options, bool with_params);

// A whole number within [min, max] given to option, or a UsageError naming it.
long long parse_count(const std::string& option, const std::string& text, long long min,
                      long long max);

}  // namespace solvane::cli
