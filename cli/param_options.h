// The command-line spelling of the effect's parameters.
//
// Each option is a row of the parameter table (params/param_table.h): its spelling, its kind and
// the words of its choices. Names, ranges, defaults and the number of choices come from the
// plug-in's own registration at run time, so every check here is made against the PF_ParamDef
// the plug-in registered.
#pragma once

#include <string>
#include <vector>

#include "choice_words.h"
#include "param_table.h"
#include "pf_effect.h"

namespace solvane::cli {

// The row for an option spelling ("--in-out"), or null.
const ParamRow* find_param_option(const std::string& option);

// One parameter option as given on the command line; text is empty for a checkbox.
struct ParamSetting {
  const ParamRow* option;
  std::string text;
};

// Checks a setting against the parameter the plug-in registered and stores its value in def.
// Raises a UsageError naming the option for a malformed value, a value outside the registered
// valid range or an unknown choice.
void apply_param_setting(const ParamSetting& setting, PF_ParamDef& def);

// How help shows the option's value: "inside|outside|both|N" for a popup, "N" for a slider, "F"
// for a float slider, "RRGGBB" for a colour; empty for a checkbox, which takes none.
std::string param_value_form(const ParamRow& option);

// The words of a popup option joined by ", ", for messages.
std::string choice_words(const ParamRow& option);

}  // namespace solvane::cli
