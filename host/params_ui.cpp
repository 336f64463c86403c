#include "adapter.h"
#include "param_checkout.h"
#include "param_table.h"
#include "suite_scope.h"

namespace solvane {

namespace {

PF_Err read_value(PF_InData* in_data, ParamIndex index, A_long* value) {
  ParamCheckout param(in_data);
  const PF_Err checkout_err = param.checkout(index);
  *value = param.leading_value();
  const PF_Err checkin_err = param.checkin();
  return checkout_err ? checkout_err : checkin_err;
}

// Rewrites the whole ui_flags word, so a parameter disabled earlier comes back enabled.
PF_Err set_disabled(PF_InData* in_data, SuiteScope& scope, ParamIndex index, bool disabled) {
  ParamCheckout param(in_data);
  const PF_Err checkout_err = param.checkout(index);
  // A failed checkout leaves no definition worth showing; the host gets no update from it.
  if (!checkout_err) {
    param.def().ui_flags = disabled ? PF_PUI_DISABLED : 0;
    // Its result is not ours to act on: a refused redraw must not stop the other rules.
    required(scope.get<PF_ParamUtilsSuite3>().PF_UpdateParamUI)(in_data->effect_ref, index,
                                                                &param.def());
  }
  const PF_Err checkin_err = param.checkin();
  return checkout_err ? checkout_err : checkin_err;
}

// The six rules, in a fixed order of host calls; the first error stops them.
PF_Err apply_ui_rules(PF_InData* in_data, SuiteScope& scope) {
  A_long interpolation = 0;
  A_long in_out = 0;
  A_long render_mode = 0;
  A_long use_bg_color = 0;
  A_long blur_mode = 0;
  PF_Err err = read_value(in_data, PARAM_INTERPOLATION_MODE, &interpolation);
  if (!err) err = set_disabled(in_data, scope, PARAM_POWER, interpolation != INTERP_POWER);
  if (!err) err = read_value(in_data, PARAM_IN_OUT, &in_out);
  if (!err) err = set_disabled(in_data, scope, PARAM_OUTSIDE_THRESHOLD, in_out == IN_OUT_INSIDE);
  if (!err) err = set_disabled(in_data, scope, PARAM_INSIDE_THRESHOLD, in_out == IN_OUT_OUTSIDE);
  if (!err) err = read_value(in_data, PARAM_RENDER_MODE, &render_mode);
  if (!err) err = read_value(in_data, PARAM_USE_BG_COLOR, &use_bg_color);
  if (!err) {
    err = set_disabled(in_data, scope, PARAM_GRADATION_COLOR, render_mode != RENDER_MODE_RGB);
  }
  if (!err) err = set_disabled(in_data, scope, PARAM_BG_COLOR, use_bg_color == 0);
  if (!err) err = read_value(in_data, PARAM_BLUR_MODE, &blur_mode);
  if (!err) err = set_disabled(in_data, scope, PARAM_BLUR_SIZE, blur_mode == BLUR_NONE);
  return err;
}

// The host sends this command also for effects whose layer the project side cannot answer for
// (yet); those are left alone without an error.
bool layer_reachable(PF_InData* in_data, SuiteScope& scope) {
  const auto& pf_interface = scope.get<AEGP_PFInterfaceSuite1>();
  AEGP_LayerH layer = nullptr;
  A_Err err = required(pf_interface.AEGP_GetEffectLayer)(in_data->effect_ref, &layer);
  if (!layer) return false;
  if (!err) {
    A_Time layer_time = {};  // asked for, not needed: the query proves the layer answers
    err = required(scope.get<AEGP_LayerSuite5>().AEGP_GetLayerCurrentTime)(
        layer, AEGP_LTimeMode_LayerTime, &layer_time);
  }
  return err == PF_Err_NONE;
}

}  // namespace

PF_Err update_params_ui(PF_InData* in_data) {
  if (!in_data) return PF_Err_BAD_CALLBACK_PARAM;
  SuiteScope scope(in_data->pica_basicP);
  if (!layer_reachable(in_data, scope)) return PF_Err_NONE;
  // The effect must also be reachable under the id this plug-in registered with; the handle is
  // only a probe and goes back at once. The suite that disposes of it is acquired first: were
  // it missing, a handle already obtained could never be given back.
  const auto& pf_interface = scope.get<AEGP_PFInterfaceSuite1>();
  const auto& effects = scope.get<AEGP_EffectSuite3>();
  const auto dispose = required(effects.AEGP_DisposeEffect);
  AEGP_EffectRefH effect = nullptr;
  const A_Err err = required(pf_interface.AEGP_GetNewEffectForEffect)(registered_plugin_id(),
                                                                      in_data->effect_ref, &effect);
  if (!effect) return PF_Err_NONE;  // whatever the call returned: nothing to update
  if (err) return err;
  if (const A_Err dispose_err = dispose(effect)) return dispose_err;
  return apply_ui_rules(in_data, scope);
}

}  // namespace solvane
