// The command's help texts read back as structure, so that the manual page takes the commands'
// usage lines and prose, and the list of commands, from the text --help prints. The options are
// read from their own tables instead (command_options.h, the parameter table). The texts are laid
// out as:
//
//   Usage: solvane render INPUT OUTPUT [options]     the usage line
//   Renders INPUT through the plug-in ...            prose: unindented lines, one paragraph
//                                                    per block of lines between blank lines
//   Options:                                         a list heading: a block's first line,
//                                                    unindented and ending with ':'
//     --depth 8|16|32       host depth (default ...  an entry: two spaces, its term, two or more
//                           continued here           spaces, its description; deeper lines
//                                                    continue the description
#pragma once

#include <string>
#include <vector>

namespace solvane::docgen {

struct HelpEntry {
  std::string term;         // "--depth 8|16|32"
  std::string description;  // its lines joined by single spaces; empty for a bare term
};

struct HelpText {
  std::string usage;                    // what follows "Usage: "
  std::vector<std::string> paragraphs;  // each joined into one line
  std::vector<HelpEntry> entries;       // every entry of every list, in order
};

HelpText parse_help(const std::string& text);

// The term's first word: the command or option an entry describes, "render", "--depth".
std::string term_name(const HelpEntry& entry);
// Whether a word of a usage line or value form is typed as it stands (a name in lower case, an
// option, a number) rather than standing for something (upper case: "INPUT", "A-B", "RRGGBB";
// the "options" and "parameter options" of a usage line).
bool is_literal_word(const std::string& word);

// The paragraph that begins with start, or nullptr.
const std::string* find_paragraph(const HelpText& help, const std::string& start);

}  // namespace solvane::docgen
