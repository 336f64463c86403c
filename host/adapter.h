// The After Effects adapter: the command handlers behind entryPointFunc.
//
// House rules of the adapter
// - Every handler returns a PF_Err. A host call's code is passed back unchanged; in a sequence of
//   host calls the first non-zero code wins and later steps are skipped where the protocol says
//   so, but every parameter definition is still checked in (ParamCheckout).
// - Suites are reached only through a SuiteScope that the handler opens; it gives back what it
//   acquired on every way out.
// - A suite that cannot be had and every engine failure are raised, never returned. Only
//   entryPointFunc catches, and whatever reaches it becomes PF_Err_INTERNAL_STRUCT_DAMAGED.
// - A handler whose records or host callbacks are missing (null) returns
//   PF_Err_BAD_CALLBACK_PARAM before it calls the host; a suite table without a function the
//   handler calls counts as a suite that cannot be had.
// - Nothing outlives a command except the plug-in id that Global setup receives.
#pragma once

#include "aegp_suites.h"
#include "gradation.h"
#include "pf_effect.h"
#include "pf_smart.h"
#include "pf_suites.h"
#include "render_depth.h"

namespace solvane {

// The pre-render's one layer checkout; the render finds the input again under this id.
constexpr A_long kInputCheckoutId = 0;

// PF_Cmd_ABOUT: name, version and description into out_data->return_msg.
PF_Err about(PF_InData* in_data, PF_OutData* out_data);

// PF_Cmd_GLOBAL_SETUP: version and capability flags, then registration with the host.
PF_Err global_setup(PF_InData* in_data, PF_OutData* out_data);

// The id the host handed out at the last Global setup; 0 before the first.
AEGP_PluginID registered_plugin_id();

// PF_Cmd_PARAMS_SETUP: registers every parameter of the parameter table, in its order.
PF_Err params_setup(PF_InData* in_data, PF_OutData* out_data);

// PF_Cmd_UPDATE_PARAMS_UI: disables the parameters that the current choices make irrelevant.
PF_Err update_params_ui(PF_InData* in_data);

// PF_Cmd_SMART_PRE_RENDER: asks for the input with the host's own request.
PF_Err pre_render(PF_InData* in_data, PF_PreRenderExtra* extra);

// Grows destination to the bounding box of both; an empty destination becomes the source.
void union_rect(const PF_LRect& source, PF_LRect& destination);

// PF_Cmd_SMART_RENDER at one depth (RenderDepth8, RenderDepth16 or RenderDepth32).
template <typename Depth>
PF_Err smart_render(PF_InData* in_data, PF_SmartRenderExtra* extra);
extern template PF_Err smart_render<RenderDepth8>(PF_InData*, PF_SmartRenderExtra*);
extern template PF_Err smart_render<RenderDepth16>(PF_InData*, PF_SmartRenderExtra*);
extern template PF_Err smart_render<RenderDepth32>(PF_InData*, PF_SmartRenderExtra*);

// PF_Cmd_RENDER: the same frame on the images the host hands in, at 8 or 16 bits.
PF_Err plain_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);

// Fills the record for a smart render: its own output checkout, then every parameter. When the
// output cannot be had, info.output stays null and the error is returned.
PF_Err read_gradation_params(PF_InData* in_data, PF_SmartRenderExtra* extra, PF_EffectWorld* input,
                             GradationInfo& info);

// Reads every parameter into the record, starting from the combined error err: while it is
// non-zero, checkouts are skipped (their fields read as zero) but check-ins still happen.
PF_Err read_param_values(PF_InData* in_data, PF_Err err, GradationInfo& info);

}  // namespace solvane
