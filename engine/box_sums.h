// The normalised box filter by running sums, with the image's edge values replicated outwards.
//
// Below kExactBoxSide the sums run in double precision over the extended lines in the library's
// own order (the row sums first, then running sums of them down the columns), so every value is
// the same as cv::blur's with BORDER_REPLICATE; the row sums live in a ring of the rows the
// column sums still need, not in a plane. From it on, the order of additions is free: running
// sums in double precision in the lanes of vectors (line_filter.h), down the columns a band of
// rows at a time, rounded to single precision, then along the band's rows, within 2e-7 of full
// scale of the exact mean; the work per value does not grow with the kernel, and the buffers are
// the running sums kept before each batch of rows of two bands, and a batch of lines per worker.
#pragma once

#include <opencv2/core.hpp>

#include "block_sink.h"
#include "pf_effect.h"
#include "vector_isa.h"

namespace solvane {

// The smallest kernel side whose box leaves the library's order of additions.
constexpr int kExactBoxSide = 111;

// Hands to sink the mean of plane (CV_32FC1) over a kernel.width × kernel.height window (odd
// sides) centred on each pixel; plane is only read. Working memory comes from the host of
// in_data. From kExactBoxSide on, the sums run on the vector kernels of isa, which must run
// here.
void box_blur(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink,
              VectorIsa isa = widest_vector_isa());

}  // namespace solvane
