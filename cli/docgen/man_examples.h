// The manual page's examples: command lines a reader can copy, checked against the parser.
#pragma once

#include <string>
#include <vector>

namespace solvane::docgen {

struct Example {
  const char* what;  // what the line does, ending with ':'
  const char* line;  // "solvane render ..."
};

// Each example parsed as the command would parse it, so that an option renamed in the tables
// cannot leave a stale one on the page. Raises std::runtime_error naming a stale example.
const std::vector<Example>& checked_examples();

// The words of a command line, split at blanks.
std::vector<std::string> command_words(const std::string& line);

}  // namespace solvane::docgen
