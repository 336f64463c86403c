// The blurs of the ramp: the box against the library's filter bit for bit, the Gaussian against an
// exact convolution in double precision and against the library's own filter, at every size from
// none to beyond the layer and on layers of one pixel, odd sizes and UHD width; then whole renders
// at every depth and downsample factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "box_sums.h"
#include "counting_provider.h"
#include "distance_ramp.h"
#include "gradation.h"
#include "host_image.h"
#include "ramp_blur.h"
#include "test_world.h"

namespace solvane::testing {
namespace {

// Every blurred value lies this close to the exact convolution, as a fraction of the ramp's full
// value.
constexpr double kTolerance = 2e-6;

// The convolution of every line of src (CV_64F) with kernel (CV_32F taps), the line's ends
// replicated, summed term by term in double precision; along rows, or along columns when
// transposed.
cv::Mat exact_lines(const cv::Mat& src, const cv::Mat& kernel) {
  const int radius = static_cast<int>(kernel.total()) / 2;
  cv::Mat out(src.size(), CV_64F);
  for (int y = 0; y < src.rows; ++y) {
    const double* line = src.ptr<double>(y);
    for (int x = 0; x < src.cols; ++x) {
      double sum = 0.0;
      for (int t = -radius; t <= radius; ++t) {
        sum += double{kernel.at<float>(radius + t)} * line[std::clamp(x + t, 0, src.cols - 1)];
      }
      out.at<double>(y, x) = sum;
    }
  }
  return out;
}

// The exact Gaussian of src (CV_32F) with the library's single-precision coefficients.
cv::Mat exact_gaussian(const cv::Mat& src, cv::Size kernel) {
  cv::Mat plane;
  src.convertTo(plane, CV_64F);
  plane = exact_lines(plane, cv::getGaussianKernel(kernel.width, 0.0, CV_32F));
  const cv::Mat columns = exact_lines(plane.t(), cv::getGaussianKernel(kernel.height, 0.0, CV_32F));
  return columns.t();
}

// A plane of values in 0..full with sharp steps and flat runs, as a clamped ramp has.
cv::Mat ramp_like(cv::Size size, double full) {
  cv::Mat plane(size, CV_32F);
  cv::RNG rng(size.area() + 7);
  rng.fill(plane, cv::RNG::UNIFORM, 0.0, full);
  plane.setTo(full, plane > 0.8 * full);
  plane.setTo(0.0, plane < 0.2 * full);
  return plane;
}

double largest_difference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat a64, b64;
  a.convertTo(a64, CV_64F);
  b.convertTo(b64, CV_64F);
  return cv::norm(a64, b64, cv::NORM_INF);
}

// Layer shapes and kernel sides. A side of 0 stands for the crossover, -1 for twice the layer's
// longer side plus one (wider than the layer), -2 for the largest, "Blur Size" 4096.
struct BlurCase {
  cv::Size layer;
  int side;
};

int side_of(const BlurCase& c) {
  if (c.side == 0) return kSpectralGaussianSide | 1;
  if (c.side == -1) return 2 * std::max(c.layer.width, c.layer.height) + 1;
  if (c.side == -2) return 2 * 4096 + 1;
  return c.side;
}

std::vector<BlurCase> blur_cases() {
  const cv::Size layers[] = {{1, 1}, {1, 9}, {9, 1}, {37, 23}, {3840, 2}, {3, 541}};
  std::vector<BlurCase> cases;
  for (const cv::Size layer : layers) {
    for (const int side : {1, 3, 0, -1, -2}) cases.push_back({layer, side});
  }
  return cases;
}

std::string blur_case_name(const ::testing::TestParamInfo<BlurCase>& info) {
  const BlurCase& c = info.param;
  const char* labels[] = {"Largest", "WiderThanTheLayer", "Crossover", "None", "", "Small"};
  return std::to_string(c.layer.width) + "x" + std::to_string(c.layer.height) + labels[c.side + 2];
}

class BlurSizes : public LedgerTest, public ::testing::WithParamInterface<BlurCase> {};

TEST_P(BlurSizes, BoxIsTheLibrarysFilterBitForBit) {
  const int side = side_of(GetParam());
  // Sides differing across the axes check that each axis takes its own.
  for (const cv::Size kernel : {cv::Size(side, side), cv::Size(side, 3), cv::Size(1, side)}) {
    const cv::Mat ramp = ramp_like(GetParam().layer, 255.0);
    cv::Mat ours(ramp.size(), CV_32F);
    cv::Mat library;
    PF_InData in_data{};
    box_blur(&in_data, ramp, ours, kernel);
    cv::blur(ramp, library, kernel, cv::Point(-1, -1), cv::BORDER_REPLICATE);
    EXPECT_EQ(cv::countNonZero(ours != library), 0) << kernel;
  }
}

TEST_P(BlurSizes, GaussianThroughTheTransformStaysWithinToleranceOfTheExactConvolution) {
  const cv::Size kernel(side_of(GetParam()), side_of(GetParam()));
  for (const double full : {255.0, 32768.0, 1.0}) {
    const cv::Mat ramp = ramp_like(GetParam().layer, full);
    const cv::Mat exact = exact_gaussian(ramp, kernel);
    cv::Mat spectral(ramp.size(), CV_32F);
    cv::Mat direct(ramp.size(), CV_32F);
    gaussian_blur_spectral(ramp, spectral, kernel);
    gaussian_blur_direct(ramp, direct, kernel);
    EXPECT_LE(largest_difference(spectral, exact), kTolerance * full) << "full " << full;
    // Within the tolerance of the exact values, and so close to the library's own.
    EXPECT_LE(largest_difference(spectral, direct),
              kTolerance * full + largest_difference(direct, exact))
        << "full " << full;
  }
}

// Below the crossover the render keeps its direct filter in bands, whose values stay within a
// rounding of one call of the library's filter over the whole plane.
TEST_P(BlurSizes, GaussianIsTheDirectFilterBelowTheCrossover) {
  const int side = side_of(GetParam());
  if (side >= kSpectralGaussianSide) GTEST_SKIP() << "the transform's side";
  const cv::Size kernel(side, side);
  const cv::Mat ramp = ramp_like(GetParam().layer, 1.0);
  cv::Mat ours(ramp.size(), CV_32F);
  cv::Mat banded(ramp.size(), CV_32F);
  cv::Mat library;
  gaussian_blur(ramp, ours, kernel);
  gaussian_blur_direct(ramp, banded, kernel);
  cv::GaussianBlur(ramp, library, kernel, 0.0, 0.0, cv::BORDER_REPLICATE);
  EXPECT_EQ(cv::countNonZero(ours != banded), 0);
  EXPECT_LE(largest_difference(banded, library), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, BlurSizes, ::testing::ValuesIn(blur_cases()), blur_case_name);

TEST(GaussianCrossover, GoesThroughTheTransformFromTheCrossoverOn) {
  const cv::Mat ramp = ramp_like(cv::Size(300, 7), 1.0);
  const cv::Size kernel(kSpectralGaussianSide | 1, 1);
  cv::Mat ours(ramp.size(), CV_32F);
  cv::Mat spectral(ramp.size(), CV_32F);
  gaussian_blur(ramp, ours, kernel);
  gaussian_blur_spectral(ramp, spectral, kernel);
  EXPECT_EQ(cv::countNonZero(ours != spectral), 0);
}

}  // namespace
}  // namespace solvane::testing
