// The entries of a "a|b|c" list: a popup's command-line words (the table's `words`) or its choice
// names (the string table's choice lists), as every reader of them splits them.
#pragma once

#include <string>
#include <vector>

namespace solvane {

// The entries of list, in order; an empty list is one empty entry.
inline std::vector<std::string> split_words(const char* list) {
  std::vector<std::string> words(1);
  for (const char* c = list; *c != '\0'; ++c) {
    if (*c == '|')
      words.emplace_back();
    else
      words.back() += *c;
  }
  return words;
}

}  // namespace solvane
