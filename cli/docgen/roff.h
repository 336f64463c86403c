// Text set for roff's man macros, as the manual page needs it.
#pragma once

#include <string>

namespace solvane::docgen {

// Text for a line of roff input: backslashes escaped, a leading '.' or '\'' kept from being
// read as a request, and the dashes of a word that begins with one ("--in-out", "-5") set as
// minus signs, so that an option copied from the page is what the command reads.
std::string roff_text(const std::string& text);

std::string bold(const std::string& text);
std::string italic(const std::string& text);

// A command line's words as a synopsis sets them: the literal words bold (the command, its
// subcommands and options, the words of a choice), the placeholders italic ("INPUT", "N",
// "options"), the brackets and bars of the notation in roman.
std::string synopsis(const std::string& line);

}  // namespace solvane::docgen
