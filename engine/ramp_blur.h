// The Gaussian blur of the ramp: the library's direct filter for small kernels, a convolution
// through the discrete Fourier transform for large ones, whose cost hardly grows with the kernel.
//
// Both use the library's coefficients for the kernel size (cv::getGaussianKernel with the sigma it
// derives from the size, single precision) and replicate the edge values. The direct filter
// accumulates in single precision; the transform in double, so above the crossover every value
// lies closer to the exact convolution than the direct filter's (within 2e-6 of the ramp's full
// value), but not always on the same bits.
//
// Neither makes a blurred plane: the result goes to a sink in blocks, and the working memory is
// a band of lines per worker.
#pragma once

#include <opencv2/core.hpp>

#include "block_sink.h"
#include "pf_effect.h"
#include "vector_isa.h"

namespace solvane {

// The smallest kernel side that goes through the transform: below it the direct filter is the
// faster, from it on the transform with AVX2 as with AVX-512 (measured by the blur benchmarks of
// solvane_bench on a UHD plane; the transform's SSE2 kernels overtake the direct filter later).
constexpr int kSpectralGaussianSide = 41;

// Whether gaussian_blur takes a kernel through the transform: from kSpectralGaussianSide on.
bool gaussian_is_spectral(cv::Size kernel);

// Blurs plane (CV_32FC1) with a kernel.width × kernel.height Gaussian (odd sides) into sink:
// directly, leaving plane as it was, or through the transform, whose column pass runs in place,
// so that plane holds no useful values afterwards. Working memory comes from the host of
// in_data.
void gaussian_blur(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink);

// The two ways, for any kernel size. The direct filter leaves plane as it was; the transform
// runs on the kernels of isa, which must run here.
void gaussian_blur_direct(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel,
                          const BlurSink& sink);
void gaussian_blur_spectral(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel,
                            const BlurSink& sink, VectorIsa isa = widest_vector_isa());

}  // namespace solvane
