#include "adapter.h"
#include "render_stage.h"

namespace solvane {

template <typename Depth>
PF_Err smart_render(PF_InData* in_data, PF_SmartRenderExtra* extra) {
  if (!in_data || !extra || !extra->cb || !extra->cb->checkout_layer_pixels ||
      !extra->cb->checkout_output) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  // The input stays checked out until the command ends; the host takes it back then.
  PF_EffectWorld* input = nullptr;
  if (const PF_Err err =
          extra->cb->checkout_layer_pixels(in_data->effect_ref, kInputCheckoutId, &input)) {
    return err;
  }
  PF_EffectWorld* output = nullptr;
  if (const PF_Err err = extra->cb->checkout_output(in_data->effect_ref, &output)) return err;
  if (const PF_Err err = check_frame_images(input, output)) return err;

  GradationInfo info;
  const PF_Err err = read_gradation_params(in_data, extra, input, info);
  if (!info.output) return err;
  // Runs also after a failed parameter read, on the fields read so far; only the pixel pass is
  // skipped then.
  render_gradient_map<typename Depth::Engine>(info);
  if (err) return err;
  return run_pixel_pass<Depth>(in_data, input, info);
}

template PF_Err smart_render<RenderDepth8>(PF_InData*, PF_SmartRenderExtra*);
template PF_Err smart_render<RenderDepth16>(PF_InData*, PF_SmartRenderExtra*);
template PF_Err smart_render<RenderDepth32>(PF_InData*, PF_SmartRenderExtra*);

}  // namespace solvane
