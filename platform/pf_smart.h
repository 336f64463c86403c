// The two-step render protocol: pre-render and render extra records and their callbacks.
#pragma once

#include "pf_world.h"

typedef A_long PF_Field;
enum {
  PF_Field_FRAME = 0,  // a whole frame, not one field of it
};
typedef A_long PF_ChannelMask;

// What the host asks an effect to render.
struct PF_RenderRequest {
  // rect is a 16-byte PF_LRect at the start; the record is 44 bytes in all and 4-aligned.
  PF_LRect rect;
  PF_Field field;
  PF_ChannelMask channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  // Three bytes pad the one-byte preserve_rgb_of_zero_alpha so reserved starts at 28.
  A_char unused[3];
  A_char reserved[16];
};

// What a layer checkout reports.
struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_RationalScale par;
  PF_Boolean solid;
  // Pads solid so ref_width and ref_height fall on 4-byte boundaries at 44 and 48.
  A_char reservedB[3];
  A_long ref_width;
  A_long ref_height;
  A_char reserved[24];
};

struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  // Pads bitdepth, which ends at 46, up to 48 so gpu_data lands 8-aligned.
  A_char reserved_46[2];
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  A_char reserved;
  A_short flags;
  // Bytes 36 to 39 bring pre_render_data to 40, an 8-byte boundary.
  A_char reserved_36[4];
  // The pointer stored here is what the render step receives as
  // PF_SmartRenderInput::pre_render_data, and delete_pre_render_data_func is given it to release
  // it.
  void* pre_render_data;
  void (*delete_pre_render_data_func)(void* pre_render_data);
};

struct PF_PreRenderCallbacks {
  // The checkout_id chosen here is the one checkout_layer_pixels and checkin_layer_pixels take in
  // the render step; what the host can supply for req comes back in checkout_result.
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, A_long index, A_long checkout_id,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_CheckoutResult* checkout_result);
  // Kept as a slot so the table stays two pointers, the 16 bytes asserted below.
  PF_UnusedSlot GuidMixInPtr;
};

struct PF_PreRenderExtra {
  // Three 8-byte pointers at 0, 8 and 16; nothing is embedded, so the extra stays 24 bytes.
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};

struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  A_char reserved_46[2];
  // Inserted at 48, where PF_PreRenderInput has gpu_data, so gpu_data, what_gpu and device_index
  // sit 8 bytes later here and the record is 72 bytes, not 64.
  void* pre_render_data;
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

struct PF_SmartRenderCallbacks {
  // Pixels checked out under a checkout_id are returned with checkin_layer_pixels under the same
  // id; checkout_output writes the world the effect renders into.
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id,
                                  PF_EffectWorld** pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};

struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};

// 44 is not a multiple of 8, so in both input records bitdepth follows directly at 44 and padding
// comes only before the 8-byte pointers.
SOLVANE_HOST_RECORD(PF_RenderRequest, 44, 4);
SOLVANE_HOST_MEMBER(PF_RenderRequest, rect, 0, 16);
SOLVANE_HOST_MEMBER(PF_RenderRequest, field, 16, 4);
SOLVANE_HOST_MEMBER(PF_RenderRequest, channel_mask, 20, 4);
SOLVANE_HOST_MEMBER(PF_RenderRequest, preserve_rgb_of_zero_alpha, 24, 1);
SOLVANE_HOST_MEMBER(PF_RenderRequest, unused, 25, 3);
SOLVANE_HOST_MEMBER(PF_RenderRequest, reserved, 28, 16);

SOLVANE_HOST_RECORD(PF_CheckoutResult, 76, 4);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, result_rect, 0, 16);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, max_result_rect, 16, 16);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, par, 32, 8);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, solid, 40, 1);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, reservedB, 41, 3);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, ref_width, 44, 4);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, ref_height, 48, 4);
SOLVANE_HOST_MEMBER(PF_CheckoutResult, reserved, 52, 24);

SOLVANE_HOST_RECORD(PF_PreRenderInput, 64, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderInput, output_request, 0, 44);
SOLVANE_HOST_MEMBER(PF_PreRenderInput, bitdepth, 44, 2);
SOLVANE_HOST_MEMBER(PF_PreRenderInput, gpu_data, 48, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderInput, what_gpu, 56, 4);
SOLVANE_HOST_MEMBER(PF_PreRenderInput, device_index, 60, 4);

SOLVANE_HOST_RECORD(PF_PreRenderOutput, 56, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, result_rect, 0, 16);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, max_result_rect, 16, 16);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, solid, 32, 1);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, reserved, 33, 1);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, flags, 34, 2);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, pre_render_data, 40, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderOutput, delete_pre_render_data_func, 48, 8);

SOLVANE_HOST_RECORD(PF_PreRenderCallbacks, 16, 8);
SOLVANE_HOST_SLOT(PF_PreRenderCallbacks, checkout_layer, 0);
SOLVANE_HOST_SLOT(PF_PreRenderCallbacks, GuidMixInPtr, 1);

SOLVANE_HOST_RECORD(PF_PreRenderExtra, 24, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderExtra, input, 0, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderExtra, output, 8, 8);
SOLVANE_HOST_MEMBER(PF_PreRenderExtra, cb, 16, 8);

SOLVANE_HOST_RECORD(PF_SmartRenderInput, 72, 8);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, output_request, 0, 44);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, bitdepth, 44, 2);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, pre_render_data, 48, 8);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, gpu_data, 56, 8);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, what_gpu, 64, 4);
SOLVANE_HOST_MEMBER(PF_SmartRenderInput, device_index, 68, 4);

SOLVANE_HOST_RECORD(PF_SmartRenderCallbacks, 24, 8);
SOLVANE_HOST_SLOT(PF_SmartRenderCallbacks, checkout_layer_pixels, 0);
SOLVANE_HOST_SLOT(PF_SmartRenderCallbacks, checkin_layer_pixels, 1);
SOLVANE_HOST_SLOT(PF_SmartRenderCallbacks, checkout_output, 2);

SOLVANE_HOST_RECORD(PF_SmartRenderExtra, 16, 8);
SOLVANE_HOST_MEMBER(PF_SmartRenderExtra, input, 0, 8);
SOLVANE_HOST_MEMBER(PF_SmartRenderExtra, cb, 8, 8);

SOLVANE_HOST_VALUE(PF_Field_FRAME, 0);
