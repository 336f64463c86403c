// The render driver: from the input layer to the gradient map staged in the output image.
//
// Working images are made as late and released as early as their use allows, and only where a
// step needs one: the mask is read straight from the layer's alpha (no copy of the layer), the
// box and Gaussian blurs make no blurred plane (their buffers are a band of lines per worker),
// and the map is converted value by value on its way into the output (no 4-channel map, no
// plane at the frame's depth). The values are the same, with a fraction of the memory and its
// traffic.
#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "box_sums.h"
#include "depth_traits.h"
#include "distance_ramp.h"
#include "gradation.h"
#include "host_error.h"
#include "host_image.h"
#include "map_staging.h"
#include "ramp_blur.h"

namespace solvane {

namespace {

// The bilateral filter's spatial weight at distance r is exp(-r²/2) (the library's sigma for a
// non-positive one is 1): beyond 15 pixels it is below the smallest float, so a wider window
// only adds work, O(side²) per pixel, and terms of weight 0.
constexpr int kLargestBilateralSide = 31;

// The size input and output share. Images of different sizes raise rather than letting a row
// copy run past the smaller one.
cv::Size layer_size(const GradationInfo& info) {
  if (!info.input || !info.output || !info.in_data || info.input->width != info.output->width ||
      info.input->height != info.output->height) {
    throw HostError(PF_Err_BAD_CALLBACK_PARAM);
  }
  return cv::Size(info.input->width, info.input->height);
}

// A world without pixels, or whose rows lie closer together than a row is long (in either
// direction: rowbytes is negative for rows stored bottom first), would have the mask read or the
// staging write past the host's buffer; one whose pixels do not start on a channel boundary
// (data or rowbytes not a multiple of the channel size) would have 16-bit and float channels
// read and written where none can be. Such a world raises before anything is read.
template <typename Pixel>
void check_rows(const PF_EffectWorld& world) {
  const std::int64_t row = std::int64_t{world.width} * std::int64_t{sizeof(Pixel)};
  const std::int64_t stride = world.rowbytes < 0 ? -std::int64_t{world.rowbytes} : world.rowbytes;
  const bool aligned = reinterpret_cast<std::uintptr_t>(world.data) % alignof(Pixel) == 0 &&
                       stride % std::int64_t{alignof(Pixel)} == 0;
  if (!world.data || stride < row || !aligned) throw HostError(PF_Err_BAD_CALLBACK_PARAM);
}

// extent × den / num: the product in 32 bits taken unsigned, the quotient in single precision,
// truncated. A factor that gives no usable size (a zero numerator or denominator among them)
// raises instead of converting an infinite or NaN quotient.
A_long full_extent(A_long extent, PF_RationalScale scale) {
  const A_u_long product = static_cast<A_u_long>(extent) * scale.den;
  const float full = static_cast<float>(product) / static_cast<float>(scale.num);
  if (!(full >= 1.0f && full < 2147483648.0f)) throw HostError(PF_Err_BAD_CALLBACK_PARAM);
  return static_cast<A_long>(full);
}

cv::Size full_resolution_size(cv::Size layer, const PF_InData& in_data) {
  return cv::Size(full_extent(layer.width, in_data.downsample_x),
                  full_extent(layer.height, in_data.downsample_y));
}

// blur_size × num / den, the division truncating. The size is first held to what the parameter
// accepts: taken unsigned, a negative size would become a kernel of billions of pixels. The
// radius is held to the same bound, which only a factor above 1 (an enlarged preview, never a
// 1/n downsample) can reach; that keeps every kernel side a valid int and the work bounded by
// what the largest accepted size costs. num and den are at least 1: full_extent has accepted
// the factor.
int blur_radius(A_long blur_size, PF_RationalScale scale) {
  const std::uint64_t size = std::clamp<A_long>(blur_size, 0, kLargestBlurSize);
  const std::uint64_t radius = size * static_cast<std::uint64_t>(scale.num) / scale.den;
  return static_cast<int>(std::min<std::uint64_t>(radius, kLargestBlurSize));
}

// The mask is read straight from the layer, which also counts its set pixels: a uniform mask is
// known without a pass of its own.
template <typename Depth>
bool read_uniform_coverage(const GradationInfo& info, const cv::Mat& mask) {
  const std::int64_t set = mask_from_world(*info.input, Depth::kBits, mask);
  return set == 0 || set == static_cast<std::int64_t>(mask.total());
}

// Inside without a threshold measures nothing: F on every covered pixel, 0 elsewhere, and 0
// everywhere for a uniform mask.
template <typename Depth>
void coverage_ramp(const HostImage& mask, HostImage& ramp) {
  mask.mat().convertTo(ramp.mat(), CV_32F);
  cv::normalize(ramp.mat(), ramp.mat(), 0.0, Depth::kFull, cv::NORM_MINMAX);
}

// The inner ramp goes straight into ramp; the outer one is added to it without clamping.
template <typename Depth>
void both_sides_ramp(const GradationInfo& info, cv::Size full_size, HostImage& mask,
                     HostImage& ramp) {
  distance_ramp(info.in_data, mask, ramp, info.inside_threshold, Depth::kFull, full_size,
                info.interpolation);
  invert_mask(mask);
  HostImage outer(info.in_data);
  create_or_raise(outer, ramp.mat().size(), DEPTH_32F, 1);
  distance_ramp(info.in_data, mask, outer, info.outside_threshold, Depth::kFull, full_size,
                info.interpolation);
  cv::add(ramp.mat(), outer.mat(), ramp.mat());
}

template <typename Depth>
void fill_ramp(const GradationInfo& info, cv::Size full_size, HostImage& mask, HostImage& ramp) {
  switch (info.in_out) {
    case IN_OUT_INSIDE:
      if (info.inside_threshold == 0) {
        coverage_ramp<Depth>(mask, ramp);
      } else {
        distance_ramp(info.in_data, mask, ramp, info.inside_threshold, Depth::kFull, full_size,
                      info.interpolation);
      }
      return;
    case IN_OUT_OUTSIDE:
      invert_mask(mask);
      distance_ramp(info.in_data, mask, ramp, info.outside_threshold, Depth::kFull, full_size,
                    info.interpolation);
      return;
    case IN_OUT_BOTH:
      both_sides_ramp<Depth>(info, full_size, mask, ramp);
      return;
    default:
      // No side chosen: a flat map, never the new block's leftover content.
      ramp.mat().setTo(0.0f);
  }
}

template <typename Depth>
void build_ramp(GradationInfo& info, cv::Size full_size, HostImage& ramp) {
  HostImage mask(info.in_data);
  create_or_raise(mask, ramp.mat().size(), DEPTH_8U, 1);
  info.uniform = read_uniform_coverage<Depth>(info, mask.mat());
  fill_ramp<Depth>(info, full_size, mask, ramp);
}

bool blurs(A_long blur_mode) {
  return blur_mode == BLUR_NO_SCALE || blur_mode == BLUR_BLUR || blur_mode == BLUR_MEDIAN ||
         blur_mode == BLUR_BILATERAL;
}

// "Blur Size" counts full-resolution pixels; the kernel is scaled down to the layer.
cv::Size blur_kernel(const GradationInfo& info) {
  return cv::Size(2 * blur_radius(info.blur_size, info.in_data->downsample_x) + 1,
                  2 * blur_radius(info.blur_size, info.in_data->downsample_y) + 1);
}

// Every blur but the Gaussian through the transform, whose column pass runs in place, leaves the
// ramp as it was.
bool blur_keeps_ramp(const GradationInfo& info) {
  return info.blur_mode != BLUR_BLUR || !gaussian_is_spectral(blur_kernel(info));
}

// The median filter uses only the width; on float planes the library takes sides 1, 3 and 5 and
// raises for larger ones. The box and the Gaussian hand their result to sink band by band; the
// median and bilateral filters, which the popup does not name, blur into a plane of their own.
void blur_ramp(const GradationInfo& info, const cv::Mat& ramp, const BlurSink& sink) {
  const cv::Size kernel = blur_kernel(info);
  if (info.blur_mode == BLUR_NO_SCALE) return box_blur(info.in_data, ramp, kernel, sink);
  if (info.blur_mode == BLUR_BLUR) return gaussian_blur(info.in_data, ramp, kernel, sink);
  HostImage blurred(info.in_data);
  create_or_raise(blurred, ramp.size(), DEPTH_32F, 1);
  const cv::Mat plane = blurred.mat();
  if (info.blur_mode == BLUR_MEDIAN) {
    cv::medianBlur(ramp, plane, kernel.width);
  } else {
    cv::bilateralFilter(ramp, plane, std::min(kernel.width, kLargestBilateralSide), 0.0, 0.0,
                        cv::BORDER_REPLICATE);
  }
  sink.ready();
  emit_plane(plane, sink.block);
}

// Blue carries the ramp itself, alpha, red and green the blurred ramp. A blur that keeps the ramp
// has each pixel written whole as its block comes; for the one that does not, all four members
// get the ramp once the blur holds its memory (a render that fails stages nothing), then the blur
// overwrites three as it goes.
template <typename Depth>
void stage_map(const GradationInfo& info, const HostImage& ramp) {
  const cv::Mat plane = ramp.mat();
  const auto stage = [&] { stage_ramp<Depth>(plane, *info.output); };
  if (!blurs(info.blur_mode)) {
    stage();
  } else if (blur_keeps_ramp(info)) {
    blur_ramp(info, plane, BlurSink{[] {}, blurred_map<Depth>(plane, *info.output)});
  } else {
    blur_ramp(info, plane, BlurSink{stage, blurred_members<Depth>(*info.output)});
  }
}

}  // namespace

template <typename Depth>
void render_gradient_map(GradationInfo& info) {
  const cv::Size layer = layer_size(info);
  if (layer.empty()) {
    // Nothing to measure or stage; an empty mask counts as uniform.
    info.uniform = true;
    return;
  }
  check_rows<typename Depth::Pixel>(*info.input);
  check_rows<typename Depth::Pixel>(*info.output);
  const cv::Size full_size = full_resolution_size(layer, *info.in_data);
  HostImage ramp(info.in_data);
  create_or_raise(ramp, layer, DEPTH_32F, 1);
  build_ramp<Depth>(info, full_size, ramp);
  stage_map<Depth>(info, ramp);
}

template void render_gradient_map<Depth8>(GradationInfo& info);
template void render_gradient_map<Depth16>(GradationInfo& info);
template void render_gradient_map<DepthFloat>(GradationInfo& info);

void render_gradient_map(A_long depth, GradationInfo& info) {
  switch (depth) {
    case Depth8::kBits:
      render_gradient_map<Depth8>(info);
      return;
    case Depth16::kBits:
      render_gradient_map<Depth16>(info);
      return;
    case DepthFloat::kBits:
      render_gradient_map<DepthFloat>(info);
      return;
    default:
      throw HostError(PF_Err_BAD_CALLBACK_PARAM);
  }
}

}  // namespace solvane
