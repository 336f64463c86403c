// Render records as the parameter table describes them, for tests and benchmarks: the effect's
// defaults, one parameter carried from one record to another, and a record spelled as the
// command's options. A new row of the table is covered by each without a change here.
#pragma once

#include <string>
#include <vector>

#include "param_table.h"

namespace solvane::test {

// An 8-bit colour as the record holds it: each channel / 255.
PF_PixelFloat to_float(const PF_Pixel& colour);

// Every parameter at its registered default; no frame attached.
GradationInfo effect_defaults();

// Copies the record field of row from one record to the other.
void copy_param(const ParamRow& row, const GradationInfo& from, GradationInfo& to);

// The command-line options that set every parameter to its value in settings: popups by their
// words, colours as RRGGBB, checkboxes only when on.
std::vector<std::string> command_line_args(const GradationInfo& settings);

}  // namespace solvane::test
