// The Gaussian blur of the ramp: the library's direct filter for small kernels, a convolution
// through the discrete Fourier transform for large ones, whose cost hardly grows with the kernel.
//
// Both use the library's coefficients for the kernel size (cv::getGaussianKernel with the sigma it
// derives from the size, single precision) and replicate the edge values. The direct filter
// accumulates in single precision; the transform in double, so above the crossover every value
// lies closer to the exact convolution than the direct filter's (within 2e-6 of the ramp's full
// value), but not always on the same bits.
#pragma once

#include <opencv2/core.hpp>

namespace solvane {

// The smallest kernel side that goes through the transform: below it the direct filter is the
// faster (measured by the blur benchmarks of solvane_bench on a UHD plane).
constexpr int kSpectralGaussianSide = 111;

// Blurs src into dst (CV_32FC1, one size, distinct images) with a kernel.width × kernel.height
// Gaussian (odd sides): directly while both sides are below kSpectralGaussianSide, else through
// the transform.
void gaussian_blur(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel);

// The two ways, for any kernel size.
void gaussian_blur_direct(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel);
void gaussian_blur_spectral(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel);

}  // namespace solvane
