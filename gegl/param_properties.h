// The operation's properties: one per parameter the effect module registered, named like the
// command's option ("--in-out" gives in-out), labelled with the host's parameter name, with the
// registered range (the slider's span as the UI range), default and choices. GIMP builds its
// panel from them; `gegl --info` prints each blurb, which states the range or the choices.
#pragma once

#include <glib-object.h>

#include "effect_module.h"

namespace solvane::gegl_op {

// Installs the properties on the operation's class; each property's id is the parameter's
// index (ParamIndex). Popups become enum types whose values are the choice numbers, named by
// the choice names and nicknamed by the command's choice words.
void install_properties(GObjectClass* klass, const Registration& registration);

// The property's name for a parameter: its option without the leading "--".
const char* property_name(const ParamRow& row);

// The value to render with for a parameter, from its property's value.
ParamValue param_value(const RegisteredParam& param, const GValue& value);

}  // namespace solvane::gegl_op
