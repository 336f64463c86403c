// The gradation engine: the render record, the render driver and the pixel shading functions.
//
// House rules of the engine
// - An operation takes host images and a filled GradationInfo; it reaches the host only through
//   those records and the memory provider of its working images (handle_provider.h).
// - Every image an operation needs is a HostImage local to it: header and pixels live in host
//   memory blocks, never in memory OpenCV allocates. OpenCV works on cv::Mat views of them.
// - Failures are raised (a PF_Err value, or OpenCV's cv::Exception), never returned. Every
//   working image is released by its scope, also while an error passes, so nothing is left
//   allocated or locked when an operation returns or raises.
// - The shading functions run on many host threads at once: they read the record and write
//   only their own output pixel.
#pragma once

#include "pf_effect.h"
#include "pf_world.h"

namespace solvane {

// Choice numbers of the popups, as the host delivers them (1-based).
enum InOutMode : A_long { IN_OUT_INSIDE = 1, IN_OUT_OUTSIDE = 2, IN_OUT_BOTH = 3 };
enum RenderMode : A_long { RENDER_MODE_RGB = 1, RENDER_MODE_LAYER = 2 };
enum InterpolationMode : A_long {
  INTERP_CONSTANT = 1,
  INTERP_LINEAR = 2,
  INTERP_SPHERE = 3,
  INTERP_POWER = 4,
};
// The popup names the first three blur choices; a host may still deliver the other two.
enum BlurMode : A_long {
  BLUR_NONE = 1,
  BLUR_NO_SCALE = 2,
  BLUR_BLUR = 3,
  BLUR_MEDIAN = 4,
  BLUR_BILATERAL = 5,
};

// The largest "Blur Size" the parameter accepts, in full-resolution pixels: the parameter table's
// range, and the bound the driver holds every blur to.
constexpr A_long kLargestBlurSize = 4096;

// One frame's render record: filled by the adapter, read by the driver (which sets uniform)
// and by the shading functions. It lives until the host's pixel iteration has returned.
struct GradationInfo {
  PF_EffectWorld* input = nullptr;   // the layer's pixels
  PF_EffectWorld* output = nullptr;  // receives the gradient map, then the shaded result
  PF_InData* in_data = nullptr;      // downsample factors and working-image memory
  bool uniform = false;              // the coverage mask is entirely set or entirely clear
  A_long in_out = 0;
  PF_PixelFloat gradation_color = {};  // alpha, red, green, blue; 1.0 full
  PF_PixelFloat bg_color = {};
  A_long inside_threshold = 0;  // full-resolution pixels
  A_long outside_threshold = 0;
  bool use_bg_color = false;
  bool invert = false;
  A_long render_mode = 0;
  A_long interpolation = 0;
  float power = 0.0f;
  A_long blur_mode = 0;
  A_long blur_size = 0;  // full-resolution pixels
};

// Writes the gradient map into info.output and sets info.uniform. depth is the frame's bits per
// channel: 8, 16 or 32. After it returns, every pixel of output holds the blurred ramp in alpha,
// red and green and the unblurred ramp in blue, on the depth's full scale (255, 32768, 1.0).
// Raises on failure; input and output must be the same size.
void render_gradient_map(A_long depth, GradationInfo& info);

// The same at a depth known when compiling: Depth8, Depth16 or DepthFloat (depth_traits.h).
struct Depth8;
struct Depth16;
struct DepthFloat;
template <typename Depth>
void render_gradient_map(GradationInfo& info);
extern template void render_gradient_map<Depth8>(GradationInfo& info);
extern template void render_gradient_map<Depth16>(GradationInfo& info);
extern template void render_gradient_map<DepthFloat>(GradationInfo& info);

// Per-pixel shading, with the host iteration suites' pixel function signature. refcon is the
// frame's GradationInfo; in is ignored (the input is read through the record at x, y); out is
// the output's pixel at x, y, which holds the map value and receives the final colour.
PF_Err shade_pixel_8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
PF_Err shade_pixel_16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);
PF_Err shade_pixel_float(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat* out);

}  // namespace solvane
