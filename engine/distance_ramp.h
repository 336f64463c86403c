// From a layer's alpha to the distance ramp: coverage mask, its inversion, and the ramp.
//
// Distances count pixels of the full-resolution grid at every preview resolution, so a
// threshold means the same on the layer whatever the host's downsample factors are.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "host_image.h"
#include "pf_effect.h"
#include "pf_world.h"

namespace solvane {

// Writes the coverage mask of a host image of depth 8, 16 or 32 (rows rowbytes apart, in either
// direction) into mask (8-bit, one channel, the world's size) in one pass over its pixels,
// without a copy of the layer: 255 where alpha × 255 rounds to more than 1, else 0. At depths 8
// and 16 that is every non-zero alpha; float alpha needs at least 1.5 / 255 (NaN never, +inf and
// any alpha above 1.0 always). Returns the number of set pixels.
std::int64_t mask_from_world(const PF_EffectWorld& world, A_long depth, const cv::Mat& mask);

// Swaps set and clear pixels of an 8-bit mask in place (every value v becomes 255 − v). A mask
// of any other depth is left as it is.
void invert_mask(HostImage& mask);

// Writes into ramp (32-bit float, one channel, mask's size) the distance ramp of mask (8-bit,
// one channel): each set pixel's distance to the nearest clear pixel, measured on the mask
// scaled up to full_size, limited by threshold and stretched over 0..full (the frame depth's
// full value: 255, 32768 or 1.0). With
// interpolation INTERP_CONSTANT the ramp is a step at the threshold; otherwise it rises
// linearly from the edge to the threshold (a threshold of 0 counts as 0.1). A constant result
// (a mask entirely set or entirely clear) gives 0 everywhere. The mask is not changed. A preview
// by whole factors gives the same bits without the full-size images (preview_distance.h).
void distance_ramp(PF_InData* in_data, const HostImage& mask, HostImage& ramp, A_long threshold,
                   float full, cv::Size full_size, A_long interpolation);

// The smallest and the largest value of a plane.
struct ValueRange {
  float lo;
  float hi;
};

// Stretches src (32-bit float, values within range) into dst over 0..full, with the bits
// cv::normalize(NORM_MINMAX) gives: (v − lo) × full / (hi − lo), or 0 everywhere when hi − lo
// is within DBL_EPSILON. src and dst may be the same image.
void stretch_to_full(const cv::Mat& src, const cv::Mat& dst, float full, ValueRange range);

// Nearest-neighbour resize in exact integer arithmetic, into the pixels of the view dst:
// dst(x, y) = src(min(x·sw/dw, sw−1), min(y·sh/dh, sh−1)). OpenCV's own nearest-neighbour
// resize multiplies by a rounded reciprocal and picks the pixel before that one at some sizes.
void resize_nearest(const cv::Mat& src, cv::Mat dst);

}  // namespace solvane
