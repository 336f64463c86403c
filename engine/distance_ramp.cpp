#include "distance_ramp.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <mutex>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "distance_transform.h"
#include "gradation.h"
#include "preview_distance.h"
#include "row_bands.h"
#include "world_rows.h"

namespace solvane {

namespace {

// The floor of the Linear family's threshold: below one pixel every set pixel lies beyond it.
constexpr float kSmallestLinearThreshold = 0.1f;

int nearest_source(int destination, int source_extent, int destination_extent) {
  const std::int64_t source = std::int64_t{destination} * source_extent / destination_extent;
  return static_cast<int>(std::min<std::int64_t>(source, source_extent - 1));
}

// How distances are limited, with the results of cv::threshold: a step to max(t, 1) beyond t
// for Constant, so that a threshold of 0 still marks every set pixel; a cut at t otherwise.
struct Clamp {
  float threshold;
  float beyond;  // the value of a distance beyond the threshold
  float keep;    // 1 keeps a distance within the threshold, 0 clears it (distances are finite)
};

Clamp clamp_for(A_long threshold, A_long interpolation) {
  const float t = static_cast<float>(threshold);
  if (interpolation == INTERP_CONSTANT) return Clamp{t, std::max(t, 1.0f), 0.0f};
  const float cut = t == 0.0f ? kSmallestLinearThreshold : t;
  return Clamp{cut, cut, 1.0f};
}

// Clamps one row in place and widens range by its values. Written with OpenCV's vector types:
// compilers leave a floating-point min-max loop scalar.
void clamp_row(float* d, int width, const Clamp& clamp, ValueRange& range) {
  int x = 0;
#if CV_SIMD
  const cv::v_float32 threshold = cv::vx_setall_f32(clamp.threshold);
  const cv::v_float32 beyond = cv::vx_setall_f32(clamp.beyond);
  const cv::v_float32 keep = cv::vx_setall_f32(clamp.keep);
  cv::v_float32 lo = cv::vx_setall_f32(range.lo);
  cv::v_float32 hi = cv::vx_setall_f32(range.hi);
  for (; x + cv::v_float32::nlanes <= width; x += cv::v_float32::nlanes) {
    const cv::v_float32 distance = cv::vx_load(d + x);
    const cv::v_float32 v = cv::v_select(distance > threshold, beyond, distance * keep);
    cv::v_store(d + x, v);
    lo = cv::v_min(lo, v);
    hi = cv::v_max(hi, v);
  }
  range.lo = cv::v_reduce_min(lo);
  range.hi = cv::v_reduce_max(hi);
#endif
  for (; x < width; ++x) {
    const float v = d[x] > clamp.threshold ? clamp.beyond : d[x] * clamp.keep;
    d[x] = v;
    range.lo = std::min(range.lo, v);
    range.hi = std::max(range.hi, v);
  }
}

// Limits distances in place and finds the clamped range in the same pass, saving the stretch a
// pass of its own.
ValueRange clamp_distance(cv::Mat distance, A_long threshold, A_long interpolation) {
  const Clamp clamp = clamp_for(threshold, interpolation);
  constexpr ValueRange kNothingSeen{std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::lowest()};
  std::mutex merge;
  ValueRange range = kNothingSeen;
  cv::parallel_for_(cv::Range(0, distance.rows), [&](const cv::Range& rows) {
    ValueRange seen = kNothingSeen;
    for (int y = rows.start; y < rows.end; ++y) {
      clamp_row(distance.ptr<float>(y), distance.cols, clamp, seen);
    }
    const std::lock_guard<std::mutex> lock(merge);
    range.lo = std::min(range.lo, seen.lo);
    range.hi = std::max(range.hi, seen.hi);
  });
  return range;
}

// The mask's distances on the full-resolution grid, brought back to the mask's size in ramp.
void measure_at_full_size(PF_InData* in_data, const cv::Mat& mask, const cv::Mat& ramp,
                          cv::Size full_size) {
  HostImage full_mask(in_data);
  HostImage full_distance(in_data);
  create_or_raise(full_mask, full_size, DEPTH_8U, 1);
  create_or_raise(full_distance, full_size, DEPTH_32F, 1);
  resize_nearest(mask, full_mask.mat());
  cv::Mat distance = full_distance.mat();
  exact_distance_transform(full_mask.mat(), distance);
  cv::resize(distance, ramp, ramp.size(), 0.0, 0.0, cv::INTER_LINEAR);
}

// Whether an alpha value covers its pixel: alpha × 255, rounded to the nearest integer and
// saturated to 8 bits, exceeds 1. At 16 bits that is every non-zero alpha.
bool covers(A_u_short alpha) {
  return alpha != 0;
}

// The single-precision product rounds to 2 or more exactly when it reaches 1.5 (1.5 rounds to
// even, 2). Every alpha above 1.0 covers, +inf and products beyond the int range included, where
// a conversion to an integer would give 0; NaN never does.
bool covers(PF_FpShort alpha) {
  return alpha * 255.0f >= 1.5f;
}

// 8-bit alpha covers when it is not 0. The library extracts it straight into the mask and marks
// it there, on rows still in the cache, which is several times faster than a loop over pixels.
std::int64_t mask_8(const PF_EffectWorld& world, const cv::Mat& mask) {
  std::atomic<std::int64_t> set{0};
  for_world_views(world, CV_8UC4, [&](int first, int end, const cv::Mat& rows) {
    cv::Mat band = mask.rowRange(first, end);
    cv::extractChannel(rows, band, 0);
    cv::threshold(band, band, 0.0, 255.0, cv::THRESH_BINARY);
    set += cv::countNonZero(band);
  });
  return set;
}

// Wider alpha by a loop over the pixels: reading 8 or 16 bytes per pixel, it runs at the speed of
// memory.
template <typename Pixel>
std::int64_t mask_wide(const PF_EffectWorld& world, cv::Mat mask) {
  std::atomic<std::int64_t> set{0};
  for_row_bands(world.height, [&](int first, int end) {
    const int width = world.width;
    std::int64_t band_set = 0;
    for (int y = first; y < end; ++y) {
      const auto* pixels = reinterpret_cast<const Pixel*>(static_cast<const char*>(world.data) +
                                                          std::int64_t{y} * world.rowbytes);
      unsigned char* row = mask.ptr<unsigned char>(y);
      for (int x = 0; x < width; ++x) {
        const bool on = covers(pixels[x].alpha);
        row[x] = on ? 255 : 0;
        band_set += on;
      }
    }
    set += band_set;
  });
  return set;
}

}  // namespace

std::int64_t mask_from_world(const PF_EffectWorld& world, A_long depth, const cv::Mat& mask) {
  CV_Assert(mask.type() == CV_8UC1 && mask.cols == world.width && mask.rows == world.height);
  switch (depth) {
    case DEPTH_8U:
      return mask_8(world, mask);
    case DEPTH_16U:
      return mask_wide<PF_Pixel16>(world, mask);
    case DEPTH_32F:
      return mask_wide<PF_PixelFloat>(world, mask);
    default:
      CV_Error(cv::Error::BadDepth, "unsupported layer depth");
  }
}

void invert_mask(HostImage& mask) {
  const cv::Mat pixels = mask.mat();
  if (pixels.depth() != CV_8U) return;
  // For 8-bit values 255 − v and the bitwise complement are the same number.
  cv::bitwise_not(pixels, pixels);
}

void distance_ramp(PF_InData* in_data, const HostImage& mask, HostImage& ramp, A_long threshold,
                   float full, cv::Size full_size, A_long interpolation) {
  const cv::Mat mask_pixels = mask.mat();
  cv::Mat distance = ramp.mat();
  CV_Assert(mask_pixels.type() == CV_8UC1 && distance.type() == CV_32FC1 &&
            distance.size() == mask_pixels.size());
  // At full resolution both resizes would be plain copies: measure straight into the ramp. A
  // preview by whole factors needs the full-size distances only where the reduction reads them.
  const cv::Size factors = preview_factors(mask_pixels.size(), full_size);
  if (full_size == mask_pixels.size()) {
    exact_distance_transform(mask_pixels, distance);
  } else if (!factors.empty()) {
    preview_distance_transform(in_data, mask_pixels, distance, factors);
  } else {
    measure_at_full_size(in_data, mask_pixels, distance, full_size);
  }
  const ValueRange range = clamp_distance(distance, threshold, interpolation);
  stretch_to_full(distance, distance, full, range);
}

void stretch_to_full(const cv::Mat& src, const cv::Mat& dst, float full, ValueRange range) {
  const double span = static_cast<double>(range.hi) - range.lo;
  const double scale = static_cast<float>(full * (span > DBL_EPSILON ? 1.0 / span : 0.0));
  const double shift = 0.0f - static_cast<float>(range.lo * scale);
  for_row_bands(src.rows, [&](int first, int end) {
    src.rowRange(first, end).convertTo(dst.rowRange(first, end), CV_32F, scale, shift);
  });
}

void resize_nearest(const cv::Mat& src, cv::Mat dst) {
  CV_Assert(src.type() == CV_8UC1 && dst.type() == CV_8UC1 && !src.empty());
  std::vector<int> source_column(dst.cols);
  for (int x = 0; x < dst.cols; ++x) source_column[x] = nearest_source(x, src.cols, dst.cols);
  cv::parallel_for_(cv::Range(0, dst.rows), [&](const cv::Range& rows) {
    for (int y = rows.start; y < rows.end; ++y) {
      const std::uint8_t* from = src.ptr<std::uint8_t>(nearest_source(y, src.rows, dst.rows));
      std::uint8_t* to = dst.ptr<std::uint8_t>(y);
      for (int x = 0; x < dst.cols; ++x) to[x] = from[source_column[x]];
    }
  });
}

}  // namespace solvane
