// Previews against the full-size path, bit for bit: the layer's mask scaled up to the full size,
// its exact distance transform and cv::resize back (ramp_oracle.h), then the ramp by the
// library's own threshold and normalisation, for every side and threshold.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>

#include "counting_provider.h"
#include "gradation.h"
#include "host_image.h"
#include "preview_distance.h"
#include "ramp_oracle.h"
#include "render_oracle.h"
#include "test_world.h"

namespace solvane::testing {
namespace {

constexpr int kBlue = 3;  // the unblurred ramp

// A layer mask of size by kind. Lines and single pixels give the ties between blocks that the
// block structure makes; "sparse_clear" gives long distances.
cv::Mat layer_mask(const std::string& kind, cv::Size size) {
  const int w = size.width, h = size.height;
  cv::Mat mask(size, CV_8U, cv::Scalar(0));
  cv::RNG rng(static_cast<std::uint64_t>(w) * 7919 + h);
  if (kind == "full") {
    mask.setTo(255);
  } else if (kind == "single") {
    mask.at<std::uint8_t>(h / 2, w / 2) = 255;
  } else if (kind == "border") {
    // Touches the left, right and bottom borders.
    cv::rectangle(mask, cv::Point(0, h / 3), cv::Point(w - 1, h - 1), cv::Scalar(255), cv::FILLED);
    cv::circle(mask, cv::Point(w / 2, h / 3), std::max(1, w / 4), cv::Scalar(0), cv::FILLED);
  } else if (kind == "lines") {
    cv::line(mask, cv::Point(0, h / 2), cv::Point(w - 1, h / 2), cv::Scalar(255));
    cv::line(mask, cv::Point(w / 3, 0), cv::Point(w / 3, h - 1), cv::Scalar(255));
    cv::line(mask, cv::Point(0, 0), cv::Point(w - 1, h - 1), cv::Scalar(255));
  } else if (kind == "random") {
    rng.fill(mask, cv::RNG::UNIFORM, 0, 2);
    mask *= 255;
  } else if (kind == "sparse_clear") {
    mask.setTo(255);
    for (int i = 0; i <= w * h / 60; ++i) {
      mask.at<std::uint8_t>(rng.uniform(0, h), rng.uniform(0, w)) = 0;
    }
  } else if (kind != "empty") {
    throw std::invalid_argument("unknown mask " + kind);
  }
  return mask;
}

struct PreviewCase {
  const char* name;
  cv::Size layer;
  const char* mask;
  PF_RationalScale x, y;  // the downsample factors
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
  *os << c.name;
}

// extent × den / num, exact for the table's factors.
cv::Size full_size_of(const PreviewCase& c) {
  return cv::Size(c.layer.width * static_cast<int>(c.x.den) / c.x.num,
                  c.layer.height * static_cast<int>(c.y.den) / c.y.num);
}

// The map's unblurred ramp by the full-size path, from the full-size distances of the mask and
// of its inverse, as the driver combines the sides.
cv::Mat expected_ramp(const cv::Mat& mask, const cv::Mat& inside, const cv::Mat& outside,
                      const GradationInfo& s) {
  if (s.in_out == IN_OUT_OUTSIDE) {
    return library_ramp(outside, s.outside_threshold, s.interpolation, 1.0f);
  }
  if (s.in_out == IN_OUT_BOTH) {
    cv::Mat both;
    cv::add(library_ramp(inside, s.inside_threshold, s.interpolation, 1.0f),
            library_ramp(outside, s.outside_threshold, s.interpolation, 1.0f), both);
    return both;
  }
  if (s.inside_threshold != 0) {
    return library_ramp(inside, s.inside_threshold, s.interpolation, 1.0f);
  }
  cv::Mat coverage;
  mask.convertTo(coverage, CV_32F);
  cv::normalize(coverage, coverage, 0.0, 1.0, cv::NORM_MINMAX);
  return coverage;
}

class PreviewPath : public LedgerTest, public ::testing::WithParamInterface<PreviewCase> {
 protected:
  PF_InData in_data_{};
};

TEST_P(PreviewPath, GivesTheBitsOfTheFullSizePath) {
  const PreviewCase& c = GetParam();
  const cv::Mat mask = layer_mask(c.mask, c.layer);
  const cv::Mat inverse = 255 - mask;
  const cv::Size full = full_size_of(c);
  const cv::Mat inside = full_size_distance(mask, full);
  const cv::Mat outside = full_size_distance(inverse, full);

  // The distances themselves: a ramp stretched over a long range could hide a last-bit
  // difference.
  const cv::Size factors = preview_factors(c.layer, full);
  EXPECT_EQ(factors.empty(), c.x.num != 1 || c.y.num != 1);
  if (!factors.empty()) {
    for (const cv::Mat* m : {&mask, &inverse}) {
      cv::Mat distance(c.layer, CV_32F, cv::Scalar(-1));
      preview_distance_transform(&in_data_, *m, distance, factors);
      EXPECT_EQ(bit_differences(distance, m == &mask ? inside : outside), "")
          << (m == &mask ? "inside" : "outside");
    }
  }

  TestWorld input(32, c.layer.width, c.layer.height), output(32, c.layer.width, c.layer.height);
  input.set_alpha_from(mask);
  in_data_.downsample_x = c.x;
  in_data_.downsample_y = c.y;
  const test::Frame frame = {&input.world(), &output.world(), &in_data_};
  for (const A_long in_out : {IN_OUT_INSIDE, IN_OUT_OUTSIDE, IN_OUT_BOTH}) {
    for (const A_long threshold : {0, 1, 1000}) {
      for (const A_long interpolation : {INTERP_LINEAR, INTERP_CONSTANT}) {
        GradationInfo s;
        s.in_out = in_out;
        s.inside_threshold = s.outside_threshold = threshold;
        s.interpolation = interpolation;
        s.blur_mode = BLUR_NONE;
        test::oracle_render(32, s, frame, false);
        cv::Mat ramp;
        output.channel(kBlue).convertTo(ramp, CV_32F);
        EXPECT_EQ(bit_differences(ramp, expected_ramp(mask, inside, outside, s)), "")
            << "in/out " << in_out << ", threshold " << threshold << ", interpolation "
            << interpolation;
      }
    }
  }
}

constexpr PF_RationalScale k1{1, 1}, k2{1, 2}, k3{1, 3}, k4{1, 4}, k5{1, 5}, k8{1, 8}, k16{1, 16};

// Two factors of 2 make the library average 2 × 2 blocks instead, with a vector loop over 4
// columns and a scalar one for the rest of the row: the half-resolution widths leave rests of 0
// to 3 columns.
INSTANTIATE_TEST_SUITE_P(
    Previews, PreviewPath,
    ::testing::Values(PreviewCase{"pixel_set_half", {1, 1}, "full", k2, k2},
                      PreviewCase{"pixel_clear_third", {1, 1}, "empty", k3, k3},
                      PreviewCase{"column_random_5x2", {1, 23}, "random", k5, k2},
                      PreviewCase{"row_random_4x3", {29, 1}, "random", k4, k3},
                      PreviewCase{"row_random_2x1", {31, 1}, "random", k2, k1},
                      PreviewCase{"empty_half", {7, 5}, "empty", k2, k2},
                      PreviewCase{"full_third", {9, 7}, "full", k3, k3},
                      PreviewCase{"single_half", {12, 9}, "single", k2, k2},
                      PreviewCase{"single_16", {5, 3}, "single", k16, k16},
                      PreviewCase{"border_half", {26, 17}, "border", k2, k2},
                      PreviewCase{"border_3x5", {19, 13}, "border", k3, k5},
                      PreviewCase{"lines_8", {17, 15}, "lines", k8, k8},
                      PreviewCase{"lines_2x4", {21, 19}, "lines", k2, k4},
                      PreviewCase{"lines_4x2", {22, 13}, "lines", k4, k2},
                      PreviewCase{"lines_1x3", {15, 14}, "lines", k1, k3},
                      PreviewCase{"random_half", {37, 23}, "random", k2, k2},
                      PreviewCase{"random_third", {41, 19}, "random", k3, k3},
                      PreviewCase{"random_quarter", {38, 21}, "random", k4, k4},
                      PreviewCase{"random_fifth", {27, 26}, "random", k5, k5},
                      PreviewCase{"random_3x2", {33, 17}, "random", k3, k2},
                      PreviewCase{"random_8x16", {13, 11}, "random", k8, k16},
                      PreviewCase{"sparse_clear_half", {45, 31}, "sparse_clear", k2, k2},
                      PreviewCase{"sparse_clear_5x3", {35, 29}, "sparse_clear", k5, k3},
                      // Full widths beyond 4096 columns.
                      PreviewCase{"wide_sparse_clear_16", {263, 5}, "sparse_clear", k16, k16},
                      PreviewCase{"wide_random_half", {2051, 4}, "random", k2, k2},
                      // Not whole: the full-size path itself.
                      PreviewCase{"random_two_thirds", {40, 30}, "random", {2, 3}, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The size of the full-size path's largest image, its distances: requested at a ratio that is
// not whole, never at a whole one, where no image exceeds the layer's size.
class PreviewMemory : public LedgerTest {};

TEST_F(PreviewMemory, OnlyARatioThatIsNotWholeMakesFullSizeImages) {
  struct Ratio {
    PF_RationalScale factor;
    bool full_size_images;
  };
  for (const Ratio r : {Ratio{{1, 4}, false}, Ratio{{2, 3}, true}}) {
    ledger().reset();
    const cv::Size layer(60, 40);
    const cv::Size full(layer.width * static_cast<int>(r.factor.den) / r.factor.num,
                        layer.height * static_cast<int>(r.factor.den) / r.factor.num);
    TestWorld input(8, layer.width, layer.height), output(8, layer.width, layer.height);
    input.set_alpha_from(layer_mask("random", layer));
    PF_InData in_data{};
    in_data.downsample_x = in_data.downsample_y = r.factor;
    GradationInfo s;
    s.in_out = IN_OUT_BOTH;
    s.inside_threshold = s.outside_threshold = 20;
    s.interpolation = INTERP_LINEAR;
    s.blur_mode = BLUR_NONE;
    test::oracle_render(8, s, test::Frame{&input.world(), &output.world(), &in_data}, false);
    const auto& events = ledger().events();
    const bool full_size = std::any_of(events.begin(), events.end(), [&](const BlockEvent& e) {
      return e.op == BlockOp::kNew && e.size >= full.area() * sizeof(float);
    });
    EXPECT_EQ(full_size, r.full_size_images) << r.factor.num << "/" << r.factor.den;
  }
}

}  // namespace
}  // namespace solvane::testing
