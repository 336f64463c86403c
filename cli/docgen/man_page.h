// The manual page solvane(1), in roff with the man macros.
#pragma once

#include <string>

#include "command_reference.h"

namespace solvane::docgen {

// version: "1.0"; date: the release's, "2026-12-17". Raises std::runtime_error when an example
// of the page is one the command would refuse.
std::string man_page(const CommandReference& reference, const std::string& version,
                     const std::string& date);

}  // namespace solvane::docgen
