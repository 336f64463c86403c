#include <cmath>
#include <limits>

#include "adapter.h"
#include "param_checkout.h"
#include "param_table.h"
#include "render_stage.h"
#include "suite_scope.h"

namespace solvane {

namespace {

// Halfway between the largest float and 2^128: a double from here on rounds to infinity.
constexpr double kFloatOverflow = double{std::numeric_limits<float>::max()} + 0x1p103;

// The float nearest to value, as a correctly rounding conversion gives it. A plain conversion
// of a double beyond the float range is undefined, and a host may still send one.
float narrow_to_float(double value) {
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(value) >= kFloatOverflow) return value > 0 ? infinity : -infinity;
  if (std::fabs(value) > largest) return value > 0 ? largest : -largest;
  return static_cast<float>(value);
}

void store_value(const ParamRow& row, const PF_ParamDef& def, GradationInfo& info) {
  switch (row.type) {
    case PF_Param_SLIDER:
      info.*row.field.integer = def.u.sd.value;
      break;
    case PF_Param_POPUP:
      info.*row.field.integer = def.u.pd.value;
      break;
    case PF_Param_CHECKBOX:
      info.*row.field.flag = def.u.bd.value != 0;
      break;
    case PF_Param_FLOAT_SLIDER:
      info.*row.field.real = narrow_to_float(def.u.fs_d.value);
      break;
  }
}

// The host converts colours itself, so that a float project keeps its full precision.
PF_Err convert_color(PF_InData* in_data, SuiteScope& scope, const PF_ParamDef& def,
                     PF_PixelFloat& color) {
  return required(scope.get<PF_ColorParamSuite1>().PF_GetFloatingPointColorFromColorDef)(
      in_data->effect_ref, &def, &color);
}

}  // namespace

PF_Err read_param_values(PF_InData* in_data, PF_Err err, GradationInfo& info) {
  // Holds the colour suite, acquired only if a colour is reached without an error before it.
  SuiteScope scope(in_data->pica_basicP);
  for (const ParamIndex index : kRenderReadOrder) {
    const ParamRow& row = param_row(index);
    ParamCheckout param(in_data);
    if (!err) err = param.checkout(index);
    if (row.type != PF_Param_COLOR) {
      store_value(row, param.def(), info);
    } else if (!err) {
      err = convert_color(in_data, scope, param.def(), info.*row.field.color);
    }
    const PF_Err checkin_err = param.checkin();
    if (!err) err = checkin_err;
  }
  return err;
}

PF_Err read_gradation_params(PF_InData* in_data, PF_SmartRenderExtra* extra, PF_EffectWorld* input,
                             GradationInfo& info) {
  info.in_data = in_data;
  info.input = input;
  info.uniform = false;
  PF_EffectWorld* output = nullptr;
  PF_Err err = extra->cb->checkout_output(in_data->effect_ref, &output);
  if (!err) err = check_frame_images(input, output);
  info.output = err ? nullptr : output;
  return read_param_values(in_data, err, info);
}

}  // namespace solvane
