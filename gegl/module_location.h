// Where the operation finds the effect module: at fixed places relative to the operation's own
// file, as the command finds it relative to its executable (cli/plugin_location.h). No path is
// taken from the environment, so nothing outside the installed files chooses what is loaded
// into GIMP.
#pragma once

#include <string>
#include <vector>

namespace solvane::gegl_op {

// The places the module may be, in the order they are tried: beside an installed operation
// (GEGL's module folder), then beside one in the build tree or in GEGL's user folder (the
// operation in gegl-0.4/plug-ins/, the module in gegl-0.4/solvane/). The operation's own path
// has its symbolic links resolved. Empty when the operation cannot tell where it was loaded
// from.
std::vector<std::string> effect_module_candidates();

}  // namespace solvane::gegl_op
