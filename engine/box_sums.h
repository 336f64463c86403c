// The normalised box filter by running sums, with the image's edge values replicated outwards.
//
// The sums run in double precision over the extended lines, in the library's own order (the row
// sums first, then running sums of them down the columns), so every value is the same as
// cv::blur's with BORDER_REPLICATE; but each row and each column runs on its own, on every
// worker, and the only working image is one plane of row sums, whatever the kernel.
#pragma once

#include <opencv2/core.hpp>

#include "pf_effect.h"

namespace solvane {

// Writes into dst the mean of src over a kernel.width × kernel.height window (odd sides) centred
// on each pixel. src and dst: CV_32FC1 of one size, distinct images. The plane of row sums is a
// working image from the host context of in_data.
void box_blur(PF_InData* in_data, const cv::Mat& src, const cv::Mat& dst, cv::Size kernel);

}  // namespace solvane
