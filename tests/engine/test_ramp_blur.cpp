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
#include "render_oracle.h"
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

std::string describe(const BlurCase& c) {
  const char* labels[] = {"Largest", "WiderThanTheLayer", "Crossover", "None", "", "Small"};
  return std::to_string(c.layer.width) + "x" + std::to_string(c.layer.height) + labels[c.side + 2];
}

void PrintTo(const BlurCase& c, std::ostream* os) {
  *os << describe(c);
}

std::string blur_case_name(const ::testing::TestParamInfo<BlurCase>& info) {
  return describe(info.param);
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

INSTANTIATE_TEST_SUITE_P(Table, BlurSizes, ::testing::ValuesIn(blur_cases()), blur_case_name);

// Below the crossover the render keeps its direct filter in bands (whose values stay within a
// rounding of one call of the library's filter over the whole plane); from it on, the transform.
TEST(GaussianCrossover, DirectBelowTransformFromIt) {
  const cv::Size layers[] = {{1, 1}, {1, 9}, {37, 23}, {300, 7}};
  for (const cv::Size layer : layers) {
    const cv::Mat ramp = ramp_like(layer, 1.0);
    for (const int side : {1, 3, 19, kSpectralGaussianSide - 2, kSpectralGaussianSide}) {
      const cv::Size kernel(side, side);
      cv::Mat ours(ramp.size(), CV_32F);
      cv::Mat expected(ramp.size(), CV_32F);
      gaussian_blur(ramp, ours, kernel);
      if (side < kSpectralGaussianSide) {
        gaussian_blur_direct(ramp, expected, kernel);
        cv::Mat library;
        cv::GaussianBlur(ramp, library, kernel, 0.0, 0.0, cv::BORDER_REPLICATE);
        EXPECT_LE(largest_difference(expected, library), 1e-6) << layer << " side " << side;
      } else {
        gaussian_blur_spectral(ramp, expected, kernel);
      }
      EXPECT_EQ(cv::countNonZero(ours != expected), 0) << layer << " side " << side;
    }
  }
}

// Whole renders: the staged map's alpha against the blur of the ramp the render builds, for the
// Gaussian and the box, at every depth and downsample factor 1, 2 and 3.
struct RenderCase {
  A_long depth;
  A_u_long downsample;
  cv::Size layer;
  A_long blur_size;
};

std::vector<RenderCase> render_cases() {
  const cv::Size layers[] = {{1, 1}, {37, 23}, {3840, 3}};
  // None at half and a third, small, the crossover at full resolution, wider than the odd layer,
  // the largest.
  const A_long sizes[] = {1, 5, kSpectralGaussianSide / 2, 700, 4096};
  std::vector<RenderCase> cases;
  for (const A_long depth : {8, 16, 32}) {
    for (const A_u_long downsample : {1u, 2u, 3u}) {
      for (const cv::Size layer : layers) {
        for (const A_long size : sizes) cases.push_back({depth, downsample, layer, size});
      }
    }
  }
  return cases;
}

std::string describe(const RenderCase& c) {
  return "Depth" + std::to_string(c.depth) + "_Downsample" + std::to_string(c.downsample) + "_" +
         std::to_string(c.layer.width) + "x" + std::to_string(c.layer.height) + "_Size" +
         std::to_string(c.blur_size);
}

void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << describe(c);
}

std::string render_case_name(const ::testing::TestParamInfo<RenderCase>& info) {
  return describe(info.param);
}

class BlurredRender : public LedgerTest, public ::testing::WithParamInterface<RenderCase> {
 protected:
  // Renders the layer (a disc cut by the left border, or one covered pixel) with the blur, and
  // returns the map's alpha (CV_64F) and, in ramp, the unblurred ramp the render blurs.
  cv::Mat render(A_long blur_mode, cv::Mat& ramp) {
    const RenderCase& c = GetParam();
    TestWorld input(c.depth, c.layer.width, c.layer.height);
    TestWorld output(c.depth, c.layer.width, c.layer.height);
    cv::Mat mask = cv::Mat::zeros(c.layer, CV_8U);
    cv::circle(mask, cv::Point(0, c.layer.height / 2), std::max(c.layer.height, 1), 255, -1);
    input.set_alpha_from(mask);
    in_data_.downsample_x = PF_RationalScale{1, c.downsample};
    in_data_.downsample_y = PF_RationalScale{1, c.downsample};
    GradationInfo settings;
    settings.in_out = IN_OUT_INSIDE;
    settings.inside_threshold = 40;
    settings.interpolation = INTERP_LINEAR;
    settings.blur_mode = blur_mode;
    settings.blur_size = c.blur_size;
    test::oracle_render(c.depth, settings, {&input.world(), &output.world(), &in_data_}, false);
    ramp = unblurred_ramp(input);
    return output.channel(0);
  }

  // The ramp as the render builds it for Inside, from the layer's alpha.
  cv::Mat unblurred_ramp(TestWorld& input) {
    const RenderCase& c = GetParam();
    HostImage mask(&in_data_);
    HostImage ramp(&in_data_);
    create_or_raise(mask, c.layer, DEPTH_8U, 1);
    create_or_raise(ramp, c.layer, DEPTH_32F, 1);
    mask_from_world(input.world(), c.depth, mask.mat());
    const cv::Size full(c.layer.width * static_cast<int>(c.downsample),
                        c.layer.height * static_cast<int>(c.downsample));
    distance_ramp(&in_data_, mask, ramp, 40, test::full_value(c.depth), full, INTERP_LINEAR);
    return ramp.mat().clone();
  }

  cv::Size kernel() const {
    const int side = 2 * (GetParam().blur_size / static_cast<int>(GetParam().downsample)) + 1;
    return cv::Size(side, side);
  }

  // A float plane as the staging stores it at the case's depth: rounded and saturated at 8 and
  // 16 bits.
  cv::Mat staged(const cv::Mat& plane) const {
    cv::Mat stored;
    const int depth = GetParam().depth;
    plane.convertTo(stored, depth == 8 ? CV_8U : depth == 16 ? CV_16U : CV_32F);
    stored.convertTo(stored, CV_64F);
    return stored;
  }

  PF_InData in_data_{};
};

TEST_P(BlurredRender, GaussianStaysWithinToleranceOrOneUnitOfTheDirectFilter) {
  cv::Mat ramp;
  const cv::Mat alpha = render(BLUR_BLUR, ramp);
  cv::Mat direct(ramp.size(), CV_32F);
  gaussian_blur_direct(ramp, direct, kernel());
  const bool spectral = kernel().width >= kSpectralGaussianSide;
  if (GetParam().depth == 32) {
    if (spectral) {
      EXPECT_LE(largest_difference(alpha, exact_gaussian(ramp, kernel())), kTolerance);
    } else {
      EXPECT_EQ(largest_difference(alpha, staged(direct)), 0.0);
    }
  } else {
    // Values on a rounding boundary may round the other way; no other value moves.
    EXPECT_LE(largest_difference(alpha, staged(direct)), spectral ? 1.0 : 0.0);
  }
}

TEST_P(BlurredRender, BoxIsTheLibrarysFilter) {
  cv::Mat ramp;
  const cv::Mat alpha = render(BLUR_NO_SCALE, ramp);
  cv::Mat library;
  cv::blur(ramp, library, kernel(), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  EXPECT_EQ(largest_difference(alpha, staged(library)), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, BlurredRender, ::testing::ValuesIn(render_cases()),
                         render_case_name);

}  // namespace
}  // namespace solvane::testing
