// solvane:gradation, the effect as a GEGL operation: a filter over the whole layer, rendered by
// the effect module through the embedded host.
#pragma once

#include <glib-object.h>

namespace solvane::gegl_op {

// Registers the operation's type with GEGL's module (once per load of the module).
void register_gradation_type(GTypeModule* module);

}  // namespace solvane::gegl_op
