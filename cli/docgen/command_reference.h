// Everything the manual page and the shell completion say about the command. The options come
// from the tables the parser and --help read (the subcommand list, the parameter table); the
// commands' usage lines and prose from their help texts, whose list of commands must be the
// parser's. A disagreement stops the build instead of reaching a page or a completion.
#pragma once

#include <string>
#include <vector>

#include "help_structure.h"
#include "param_table.h"

namespace solvane::docgen {

struct OptionDoc {
  std::string name;                   // "--depth"
  std::string value;                  // its value form as help shows it, "8|16|32"; "" for a switch
  std::string description;            // its help in one line; empty for the parameter options
  std::vector<std::string> commands;  // the subcommands that take it
  const ParamRow* param = nullptr;    // the parameter a parameter option sets
};

struct CommandDoc {
  std::string name;                  // "render"
  HelpText help;                     // what `solvane render --help` prints
  std::vector<std::string> options;  // its own options, in the parser's order
  bool with_params = false;          // takes the parameter options
};

struct CommandReference {
  HelpText main;                     // what `solvane --help` prints
  std::vector<OptionDoc> common;     // --help and --version
  std::vector<CommandDoc> commands;  // in the main help's order
  std::vector<OptionDoc> options;    // the subcommands' own options, each once
  std::vector<OptionDoc> params;     // the parameter options, in the table's order
};

// Raises std::runtime_error naming the disagreement.
CommandReference command_reference();

// The words a value form offers ("8|16|32": 8, 16, 32; "inside|outside|both|N": the three
// words); none for a placeholder alone ("N", "PATH").
std::vector<std::string> value_words(const std::string& value);

}  // namespace solvane::docgen
