// Input layers for the benchmarks through the embedded host.
#pragma once

#include <opencv2/core.hpp>

#include "minihost.h"

namespace solvane::bench {

// A host image of depth 8 or 32 whose alpha is mask (8-bit, 0..255, scaled to the depth's full
// value) over a colour gradient.
minihost::Image layer_image(const cv::Mat& mask, A_long depth);

}  // namespace solvane::bench
