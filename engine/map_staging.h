// The gradient map into the output image: the unblurred ramp into every member of each pixel,
// then, when there is a blur, the blurred ramp over alpha, red and green as the blur hands it
// over, block by block; or, for a blur that keeps its plane, each pixel written once, as its
// block arrives. Each value is converted to the frame's depth as the library converts
// (rounded to nearest, ties to even, and saturated at 8 and 16 bits; unchanged in float) on its
// way into the output, so no plane at the frame's depth is ever made.
#pragma once

#include <opencv2/core.hpp>

#include "block_sink.h"
#include "pf_world.h"

namespace solvane {

// Writes plane (CV_32FC1, the output's size) into all four members of every output pixel.
// Depth: Depth8, Depth16 or DepthFloat (depth_traits.h).
template <typename Depth>
void stage_ramp(const cv::Mat& plane, const PF_EffectWorld& output);

// A sink writing each block into alpha, red and green of the output pixels at its place; blue
// keeps the unblurred ramp.
template <typename Depth>
BlockSink blurred_members(const PF_EffectWorld& output);

// A sink writing whole pixels, with nothing staged before: each block into alpha, red and green
// at its place, and plane's own values there into blue. Only for a blur that leaves plane as it
// was until its last block.
template <typename Depth>
BlockSink blurred_map(const cv::Mat& plane, const PF_EffectWorld& output);

}  // namespace solvane
