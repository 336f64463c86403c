// A preview's distances without the full-resolution images: at a preview of 1/n the full-size
// mask is the layer's mask in n × n blocks, and the bilinear reduction back to the layer reads
// the full-size distances at only 1 to 4 positions per layer pixel.
#pragma once

#include <opencv2/core.hpp>

#include "pf_effect.h"

namespace solvane {

// The whole factors by which full_size enlarges layer in each direction, or an empty size when
// either is not whole or the full size lies beyond the range where the reduction's sample
// positions are exact.
cv::Size preview_factors(cv::Size layer, cv::Size full_size);

// Writes into dist (32-bit float, one channel, mask's size) the bits that scaling mask (8-bit,
// one channel) up by factors (preview_factors) with nearest-neighbour interpolation, its exact
// distance transform (exact_distance_transform) and cv::resize with INTER_LINEAR back to the
// mask's size give, in time and memory that follow the mask's size. Raises when a working image
// cannot be created.
void preview_distance_transform(PF_InData* in_data, const cv::Mat& mask, cv::Mat& dist,
                                cv::Size factors);

}  // namespace solvane
