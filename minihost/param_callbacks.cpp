// Parameters: registration, checkouts and checkins at the current time from the held values,
// the colour conversion and the user-interface state.
#include <cstring>

#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

// Each callback wrapper maps effect_ref back to its CallContext; a ref with no context answers
// PF_Err_BAD_CALLBACK_PARAM, and no event is logged because there is no context to log it.
PF_Err add_param(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->add_param(index, def) : PF_Err_BAD_CALLBACK_PARAM;
}

// The unnamed step and scale arguments are ignored; only what_time reaches the context and the
// call log.
PF_Err checkout_param(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long,
                      A_u_long, PF_ParamDef* param) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->checkout_param(index, what_time, param) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err checkin_param(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->checkin_param(param) : PF_Err_BAD_CALLBACK_PARAM;
}

A_char* ansi_strcpy(A_char* dst, const A_char* src) {
  return std::strcpy(dst, src);
}

PF_Err get_float_color(PF_ProgPtr effect_ref, const PF_ParamDef* color, PF_PixelFloat* fp_color) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->color_to_float(color, fp_color) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err update_param_ui(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
  CallContext* context = CallContext::from_ref(effect_ref);
  return context ? context->update_param_ui(index, def) : PF_Err_BAD_CALLBACK_PARAM;
}

// A popup's choice list or a checkbox's label, copied: the pointer is the plug-in's.
std::string names_of(const PF_ParamDef& def) {
  // Other parameter types leave text null, so their copy is the empty string.
  const char* text = nullptr;
  if (def.param_type == PF_Param_POPUP) text = def.u.pd.u.namesptr;
  if (def.param_type == PF_Param_CHECKBOX) text = def.u.bd.u.nameptr;
  return text ? text : "";
}

}  // namespace

// Only these three slots are set; every other member of inter keeps whatever the caller put there.
void install_interact_callbacks(PF_InteractCallbacks& inter) {
  inter.checkout_param = &checkout_param;
  inter.checkin_param = &checkin_param;
  inter.add_param = &add_param;
}

PF_UtilCallbacks* util_callbacks() {
  // The table is built once, on first use, and every later call returns the same address; its
  // other members stay zero.
  static PF_UtilCallbacks callbacks = [] {
    PF_UtilCallbacks table = {};
    table.ansi.strcpy = &ansi_strcpy;
    return table;
  }();
  return &callbacks;
}

const PF_ColorParamSuite1* color_param_suite() {
  static const PF_ColorParamSuite1 suite = [] {
    PF_ColorParamSuite1 table = {};
    table.PF_GetFloatingPointColorFromColorDef = &get_float_color;
    return table;
  }();
  return &suite;
}

const PF_ParamUtilsSuite3* param_utils_suite() {
  static const PF_ParamUtilsSuite3 suite = [] {
    PF_ParamUtilsSuite3 table = {};
    table.PF_UpdateParamUI = &update_param_ui;
    return table;
  }();
  return &suite;
}

PF_Err CallContext::add_param(PF_ParamIndex index, const PF_ParamDef* def) {
  // The event's value holds this call's 1-based number within the command, the number the
  // add_param fault is matched against.
  const A_long call = next_call(Callback::add_param);
  Event event{Callback::add_param, index, call, {}, "", PF_Err_NONE};
  if (!def) {
    problem("add_param without a definition");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (faults_.add_param.hits(call)) {
    event.text = def->name;
    event.result = faults_.add_param.error;
  } else {
    event.text = def->name;
    // The host's mutex is needed because renders may read params_ concurrently; the index argument
    // is only logged, since each definition is appended after the ones before it.
    std::lock_guard<std::mutex> lock(host_.mutex_);
    // Registered and current values both start as the same copy of the plug-in's definition.
    host_.params_.push_back(Host::HeldParam{*def, *def, names_of(*def)});
  }
  return log(event);
}

PF_Err CallContext::checkout_param(PF_ParamIndex index, A_long what_time, PF_ParamDef* param) {
  next_call(Callback::checkout_param);
  Event event{Callback::checkout_param, index, what_time, {}, "", PF_Err_NONE};
  // Checks run in a fixed order: a null record, then an injected error for that index (even for an
  // index that does not exist), then the range check against this context's own parameter list.
  auto fault = faults_.checkout_errors.find(index);
  if (!param) {
    problem("checkout_param of parameter " + std::to_string(index) + " without a record");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (fault != faults_.checkout_errors.end()) {
    event.result = fault->second;
  } else if (index < 0 || static_cast<std::size_t>(index) >= params_.size()) {
    problem("checkout_param of parameter " + std::to_string(index) + ", which does not exist");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    *param = params_[index];
  }
  if (param) {
    // Bookkeeping is keyed by the record's address. For example, parameter 2 checked out into
    // record A marks A as held; a later successful checkout of 3 into A is reported as a problem,
    // the entry's index becomes 3, and A stays held.
    std::lock_guard<std::mutex> lock(mutex_);
    Checkout& checkout = checkouts_[param];
    if (checkout.held && event.result == PF_Err_NONE) {
      problems_.push_back("parameter " + std::to_string(checkout.index) +
                          " checked out again into the record still holding it");
    }
    // A failed checkout into a fresh record still leaves an entry that is not held, so a later
    // checkin can name its index.
    checkout = Checkout{index, checkout.held || event.result == PF_Err_NONE};
  }
  return log(event);
}

// The plug-in checks a record in also when its checkout was skipped or failed, so a checkin
// without a held checkout is accepted; only checkouts never checked in count as leftovers.
PF_Err CallContext::checkin_param(PF_ParamDef* param) {
  next_call(Callback::checkin_param);
  // The index stays -1 unless the record has an entry; a matching entry is erased, so checking in
  // the same record twice finds nothing the second time.
  Event event{Callback::checkin_param, -1, 0, {}, "", PF_Err_NONE};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = checkouts_.find(param);
    if (found != checkouts_.end()) {
      event.index = found->second.index;
      checkouts_.erase(found);
    }
  }
  auto fault = faults_.checkin_errors.find(event.index);
  // A checkin error is injected only when the record's parameter is known.
  if (event.index >= 0 && fault != faults_.checkin_errors.end()) event.result = fault->second;
  return log(event);
}

PF_Err CallContext::color_to_float(const PF_ParamDef* color, PF_PixelFloat* fp_color) {
  next_call(Callback::color_to_float);
  Event event{Callback::color_to_float, 0, 0, {}, "", PF_Err_NONE};
  if (!color || !fp_color) {
    problem("colour conversion without a definition or a destination");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    return log(event);
  }
  // The event's index records the definition's id. Each channel is divided by 255: 255 gives 1.0,
  // and 128 gives about 0.502.
  event.index = color->uu.id;
  const PF_Pixel& value = color->u.cd.value;
  *fp_color = {value.alpha / 255.0f, value.red / 255.0f, value.green / 255.0f, value.blue / 255.0f};
  return log(event);
}

PF_Err CallContext::update_param_ui(PF_ParamIndex index, const PF_ParamDef* def) {
  const A_long call = next_call(Callback::update_param_ui);
  // The flags are logged even when the call then fails.
  Event event{Callback::update_param_ui, index, def ? def->ui_flags : 0, {}, "", PF_Err_NONE};
  if (!def) {
    problem("PF_UpdateParamUI without a definition");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (faults_.update_param_ui.hits(call)) {
    event.result = faults_.update_param_ui.error;
  } else {
    std::lock_guard<std::mutex> lock(host_.mutex_);
    // Index 0 (the input layer) and indices past the last registered parameter are refused.
    if (index <= 0 || static_cast<std::size_t>(index) >= host_.params_.size()) {
      problem("PF_UpdateParamUI of parameter " + std::to_string(index) + ", which does not exist");
      event.result = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      // Only the current flags change; the registered definition keeps the flags given at
      // registration.
      host_.params_[index].current.ui_flags = def->ui_flags;
    }
  }
  return log(event);
}

}  // namespace minihost
}  // namespace solvane
