// One frame through the smart pre-render and smart render (or the plain render), and the
// pre-render alone.
#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

// The channel mask this host asks with, a bit for each of the four channels. The module hands
// the request on unchanged and reads nothing from the mask.
constexpr PF_ChannelMask kAllChannels = 0xF;

Image make_output(const Image& input, const RenderOptions& options,
                  const std::shared_ptr<FramePool>& pool) {
  Image output(input.depth(), options.output_width.value_or(input.width()),
               options.output_height.value_or(input.height()), 0, pool);
  if (options.prefill) options.prefill(output);
  return output;
}

PF_EffectWorld output_world(Image& output, const RenderOptions& options) {
  PF_EffectWorld world = output.world();
  if (options.extent_hint) world.extent_hint = *options.extent_hint;
  return world;
}

// The plug-in only reads the input; the record's data pointer is not const in the protocol.
PF_EffectWorld input_world(const Image& input) {
  PF_EffectWorld world = const_cast<Image&>(input).world();
  world.world_flags &= ~PF_WorldFlag_WRITEABLE;
  return world;
}

CallSetup frame_setup(const RenderOptions& options, PF_EffectWorld* input, PF_EffectWorld* output) {
  CallSetup setup;
  setup.downsample_x = options.downsample_x;
  setup.downsample_y = options.downsample_y;
  setup.layer_pixels = input;
  setup.output = output;
  setup.layer_result_rect = {0, 0, input->width, input->height};
  setup.layer_max_result_rect = setup.layer_result_rect;
  return setup;
}

}  // namespace

PF_RenderRequest frame_request(A_long width, A_long height) {
  PF_RenderRequest request = {};
  request.rect = {0, 0, width, height};
  request.field = PF_Field_FRAME;
  request.channel_mask = kAllChannels;
  return request;
}

PF_PreRenderInput pre_render_input(const PF_RenderRequest& request, A_short bitdepth) {
  PF_PreRenderInput input = {};
  input.output_request = request;
  input.bitdepth = bitdepth;
  return input;
}

PF_SmartRenderInput smart_render_input(const PF_RenderRequest& request, A_short bitdepth,
                                       void* pre_render_data) {
  PF_SmartRenderInput input = {};
  input.output_request = request;
  input.bitdepth = bitdepth;
  input.pre_render_data = pre_render_data;
  return input;
}

RenderResult Host::render(const Image& input, const RenderOptions& options) {
  if (options.validate_params) {
    const std::string problem = validate_params();
    if (!problem.empty()) throw ParamError(problem);
  }
  return options.path == RenderPath::smart ? render_smart(input, options)
                                           : render_plain(input, options);
}

// The host asks the effect for the whole output; the layer checkout reports the input's
// rectangle, so that a correct pre-render gives the output the input's size.
RenderResult Host::render_smart(const Image& input, const RenderOptions& options) {
  RenderResult result;
  result.output = make_output(input, options, pool_);
  PF_EffectWorld in_world = input_world(input);
  PF_EffectWorld out_world = output_world(result.output, options);
  const CallSetup setup = frame_setup(options, &in_world, &out_world);
  const A_short depth = options.bitdepth.value_or(static_cast<A_short>(input.depth()));

  const PF_RenderRequest request = frame_request(out_world.width, out_world.height);
  PF_PreRenderInput pre_input = pre_render_input(request, depth);
  PF_PreRenderOutput pre_output = {};
  PF_PreRenderExtra pre_extra = {};
  pre_extra.input = &pre_input;
  pre_extra.output = &pre_output;
  pre_extra.cb = pre_render_callbacks();
  PF_OutData out_data = {};
  result.err = send(PF_Cmd_SMART_PRE_RENDER, &out_data, nullptr, nullptr, &pre_extra, setup,
                    &result.pre_render_report);
  result.pre_render = pre_output;
  if (result.err != PF_Err_NONE) return result;

  PF_SmartRenderInput render_input = smart_render_input(request, depth, pre_output.pre_render_data);
  PF_SmartRenderExtra render_extra = {};
  render_extra.input = &render_input;
  render_extra.cb = smart_render_callbacks();
  result.err = send(PF_Cmd_SMART_RENDER, &out_data, nullptr, nullptr, &render_extra, setup,
                    &result.render_report);
  return result;
}

// The plain render hands the input in the first parameter and the output directly.
RenderResult Host::render_plain(const Image& input, const RenderOptions& options) {
  RenderResult result;
  result.output = make_output(input, options, pool_);
  PF_EffectWorld in_world = input_world(input);
  PF_EffectWorld out_world = output_world(result.output, options);
  const CallSetup setup = frame_setup(options, &in_world, &out_world);

  std::vector<PF_ParamDef> values;
  for (const auto& held : params_) values.push_back(held.current);
  values[0].u.ld = in_world;
  std::vector<PF_ParamDef*> pointers;
  for (auto& value : values) pointers.push_back(&value);
  PF_OutData out_data = {};
  result.err = send(PF_Cmd_RENDER, &out_data, pointers.data(), &out_world, nullptr, setup,
                    &result.render_report);
  return result;
}

PreRenderResult Host::pre_render(const PreRenderSetup& pre) {
  CallSetup setup;
  setup.layer_result_rect = pre.layer_result_rect;
  setup.layer_max_result_rect = pre.layer_max_result_rect;
  PF_PreRenderInput input = pre_render_input(pre.request, pre.bitdepth);
  PreRenderResult result;
  result.output = pre.initial;
  PF_PreRenderExtra extra = {};
  extra.input = &input;
  extra.output = &result.output;
  extra.cb = pre_render_callbacks();
  PF_OutData out_data = {};
  CallContext context(*this, PF_Cmd_SMART_PRE_RENDER, setup, &out_data);
  result.err = module_->entry()(PF_Cmd_SMART_PRE_RENDER, &context.in_data(), &out_data, nullptr,
                                nullptr, &extra);
  if (auto request = context.layer_request()) result.layer_request = *request;
  finish(context, result.err, &result.report);
  return result;
}

}  // namespace minihost
}  // namespace solvane
