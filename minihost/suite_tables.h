// The function tables the host serves. Those without a slot are shared by every command; their
// functions find the command through effect_ref, in_data, or a layer or effect handle.
#pragma once

#include <string>

#include "aegp_suites.h"
#include "pf_effect.h"
#include "pf_suites.h"

namespace solvane {
namespace minihost {

// The table of a served suite for the command in slot, or null when the host does not serve
// that name and version.
const void* served_suite(int slot, const std::string& name, A_long version);

// Sets the three parameter callbacks of in_data's table; its other slots stay as they are.
void install_interact_callbacks(PF_InteractCallbacks& inter);
PF_UtilCallbacks* util_callbacks();
const PF_ANSICallbacksSuite1* ansi_suite();
const PF_ParamUtilsSuite3* param_utils_suite();
const PF_ColorParamSuite1* color_param_suite();
const AEGP_PFInterfaceSuite1* pf_interface_suite();
const AEGP_LayerSuite5* layer_suite();
const AEGP_EffectSuite3* effect_suite();
const PF_Iterate8Suite1* iterate8_suite();
const PF_iterate16Suite1* iterate16_suite();
const PF_iterateFloatSuite1* iterate_float_suite();

}  // namespace minihost
}  // namespace solvane
