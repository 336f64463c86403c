// The project side: registration, the effect's layer and effect handles, the layer's time.
#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

// Each of these four entry points finds the command's context from the handle or reference it is
// given and forwards to it; when no live context matches, the call returns
// PF_Err_BAD_CALLBACK_PARAM without touching its out-parameter.
A_Err get_effect_layer(PF_ProgPtr effect_ref, AEGP_LayerH* layer) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->get_effect_layer(layer) : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err get_new_effect(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->get_new_effect(plugin_id, effect) : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err get_layer_current_time(AEGP_LayerH layer, AEGP_LTimeMode, A_Time* time) {
  CallContext* context = CallContext::from_layer(layer);
  return context ? context->get_layer_current_time(time) : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err dispose_effect(AEGP_EffectRefH effect) {
  CallContext* context = CallContext::from_effect(effect);
  return context ? context->dispose_effect(effect) : PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

// The table is zero-initialised, so every entry not assigned here stays null; the static is built
// once on the first call, and each call returns the same address.
const AEGP_PFInterfaceSuite1* pf_interface_suite() {
  static const AEGP_PFInterfaceSuite1 suite = [] {
    AEGP_PFInterfaceSuite1 table = {};
    table.AEGP_GetEffectLayer = &get_effect_layer;
    table.AEGP_GetNewEffectForEffect = &get_new_effect;
    return table;
  }();
  return &suite;
}

const AEGP_LayerSuite5* layer_suite() {
  static const AEGP_LayerSuite5 suite = [] {
    AEGP_LayerSuite5 table = {};
    table.AEGP_GetLayerCurrentTime = &get_layer_current_time;
    return table;
  }();
  return &suite;
}

const AEGP_EffectSuite3* effect_suite() {
  static const AEGP_EffectSuite3 suite = [] {
    AEGP_EffectSuite3 table = {};
    table.AEGP_DisposeEffect = &dispose_effect;
    return table;
  }();
  return &suite;
}

A_Err CallContext::register_with_aegp(const A_char* name, AEGP_PluginID* plugin_id) {
  next_call(Callback::register_with_aegp);
  // The result starts as the configured register_error, so that fault applies to every
  // registration rather than to one numbered call, and the id is written only when the fault is
  // PF_Err_NONE.
  Event event{Callback::register_with_aegp, 0, 0, {}, name ? name : "", faults_.register_error};
  if (!plugin_id) {
    problem("AEGP_RegisterWithAEGP without a place for the id");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (event.result == PF_Err_NONE) {
    *plugin_id = host_.plugin_id_;
    event.value = host_.plugin_id_;
  }
  return log(event);
}

A_Err CallContext::get_effect_layer(AEGP_LayerH* layer) {
  const A_long call = next_call(Callback::get_effect_layer);
  Event event{Callback::get_effect_layer, 0, 0, {}, "", PF_Err_NONE};
  const CallFault& fault = faults_.get_effect_layer;
  if (!layer) {
    problem("AEGP_GetEffectLayer without a place for the layer");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (fault.hits(call)) {
    event.result = fault.error;
    if (fault.null_result) *layer = nullptr;
  } else {
    *layer = reinterpret_cast<AEGP_LayerH>(&layer_token_);
  }
  return log(event);
}

// The time reported is in_data_'s current time and time scale as filled at construction, after any
// edit_in_data hook, so it stays the same for the whole command.
A_Err CallContext::get_layer_current_time(A_Time* time) {
  const A_long call = next_call(Callback::get_layer_current_time);
  Event event{Callback::get_layer_current_time, 0, 0, {}, "", PF_Err_NONE};
  if (!time) {
    problem("AEGP_GetLayerCurrentTime without a place for the time");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (faults_.get_layer_current_time.hits(call)) {
    event.result = faults_.get_layer_current_time.error;
  } else {
    *time = {in_data_.current_time, in_data_.time_scale};
  }
  return log(event);
}

// A failing call may still write a handle (a host's error does not always clear it); such a
// handle is not live, and disposing it counts as a misuse.
A_Err CallContext::get_new_effect(AEGP_PluginID plugin_id, AEGP_EffectRefH* effect) {
  const A_long call = next_call(Callback::get_new_effect);
  Event event{Callback::get_new_effect, 0, plugin_id, {}, "", PF_Err_NONE};
  const CallFault& fault = faults_.get_new_effect;
  if (!effect) {
    problem("AEGP_GetNewEffectForEffect without a place for the handle");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    return log(event);
  }
  if (fault.hits(call)) {
    event.result = fault.error;
    *effect = fault.null_result ? nullptr : reinterpret_cast<AEGP_EffectRefH>(&effect_tokens_[0]);
    return log(event);
  }
  // The search and the marking happen under mutex_ because several threads of one command may ask
  // for handles at once. At most kEffectTokens (16) handles are live together, and the lowest free
  // one is handed out first.
  std::lock_guard<std::mutex> lock(mutex_);
  int token = 0;
  while (token < kEffectTokens && effect_live_[token]) ++token;
  // With all 16 live, the call fails with PF_Err_OUT_OF_MEMORY, records a problem and leaves
  // *effect unwritten.
  if (token == kEffectTokens) {
    problems_.push_back("more effect handles at once than the host hands out");
    event.result = PF_Err_OUT_OF_MEMORY;
  } else {
    effect_live_[token] = true;
    *effect = reinterpret_cast<AEGP_EffectRefH>(&effect_tokens_[token]);
  }
  // The event is appended directly because mutex_ is already held here; log would lock the same
  // non-recursive mutex again and deadlock.
  events_.push_back(event);
  return event.result;
}

// A failed disposal still ends the handle: the plug-in has no other way to let it go.
A_Err CallContext::dispose_effect(AEGP_EffectRefH effect) {
  const A_long call = next_call(Callback::dispose_effect);
  Event event{Callback::dispose_effect, 0, 0, {}, "", PF_Err_NONE};
  if (faults_.dispose_effect.hits(call)) event.result = faults_.dispose_effect.error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The token index is the handle's offset in effect_tokens_: a handle made from
    // &effect_tokens_[3] gives 3.
    const auto token = reinterpret_cast<char*>(effect) - effect_tokens_.data();
    // Disposing a handle that is not live, including one written by a failing get_new_effect,
    // replaces any injected fault result with PF_Err_BAD_CALLBACK_PARAM.
    if (!effect_live_[token]) {
      problems_.push_back("disposal of an effect handle that is not live");
      event.result = PF_Err_BAD_CALLBACK_PARAM;
    }
    effect_live_[token] = false;
  }
  return log(event);
}

}  // namespace minihost
}  // namespace solvane
