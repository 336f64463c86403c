// The blurs of the ramp against exact references in double precision and against the library's
// own filters: below their crossovers the box and the Gaussian are the library's filters bit for
// bit; from them on every value lies within 2e-6 of full scale of the exact result. Over a table
// of sizes from none to beyond the layer, on layers of one pixel, odd sizes, sizes just past a
// batch of vector lanes or a band, and UHD width, with each instruction set this processor runs;
// then whole renders at every depth and downsample factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "block_sink.h"
#include "box_sums.h"
#include "counting_provider.h"
#include "distance_ramp.h"
#include "gradation.h"
#include "host_image.h"
#include "line_filter.h"
#include "ramp_blur.h"
#include "render_oracle.h"
#include "test_world.h"
#include "vector_isa.h"
#include "worker_scratch.h"

namespace solvane {

void PrintTo(VectorIsa isa, std::ostream* os) {
  *os << isa_name(isa);
}

namespace testing {
namespace {

// Every blurred value lies this close to the exact convolution, as a fraction of the ramp's full
// value.
constexpr double kTolerance = 2e-6;

// The convolution of every line of src (CV_64F) with taps (CV_64F, odd count), the line's ends
// replicated, summed term by term in double precision; along rows, or along columns when
// transposed.
cv::Mat exact_lines(const cv::Mat& src, const cv::Mat& taps) {
  const int radius = static_cast<int>(taps.total()) / 2;
  cv::Mat out(src.size(), CV_64F);
  for (int y = 0; y < src.rows; ++y) {
    const double* line = src.ptr<double>(y);
    for (int x = 0; x < src.cols; ++x) {
      double sum = 0.0;
      for (int t = -radius; t <= radius; ++t) {
        sum += taps.at<double>(radius + t) * line[std::clamp(x + t, 0, src.cols - 1)];
      }
      out.at<double>(y, x) = sum;
    }
  }
  return out;
}

cv::Mat exact_separable(const cv::Mat& src, const cv::Mat& row_taps, const cv::Mat& column_taps) {
  cv::Mat plane;
  src.convertTo(plane, CV_64F);
  plane = exact_lines(plane, row_taps);
  return exact_lines(plane.t(), column_taps).t();
}

cv::Mat gaussian_taps(int side) {
  cv::Mat taps;
  cv::getGaussianKernel(side, 0.0, CV_32F).convertTo(taps, CV_64F);
  return taps;
}

// The exact Gaussian of src (CV_32F) with the library's single-precision coefficients.
cv::Mat exact_gaussian(const cv::Mat& src, cv::Size kernel) {
  return exact_separable(src, gaussian_taps(kernel.width), gaussian_taps(kernel.height));
}

// The exact mean over the window.
cv::Mat exact_box(const cv::Mat& src, cv::Size kernel) {
  return exact_separable(src, cv::Mat(kernel.width, 1, CV_64F, cv::Scalar(1.0 / kernel.width)),
                         cv::Mat(kernel.height, 1, CV_64F, cv::Scalar(1.0 / kernel.height)));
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

// What a blur hands its sink, gathered into a plane of the blurred size. Every place must be
// handed over exactly once, after the blur said it was ready: a band cut wrong shows as a value
// missing or given twice.
class Gathered {
 public:
  explicit Gathered(cv::Size size)
      : values_(size, CV_32F, cv::Scalar(-1.0)), handed_(size, CV_32S, cv::Scalar(0)) {}

  BlockSink blocks() {
    return [this](cv::Point origin, const cv::Mat& block) {
      const cv::Rect place(origin, block.size());
      ASSERT_EQ(place & cv::Rect(cv::Point(), values_.size()), place) << "outside the plane";
      block.copyTo(values_(place));
      cv::add(handed_(place), 1, handed_(place));
    };
  }

  BlurSink sink() {
    return BlurSink{[this] { ++readies_; },
                    [this, blocks = blocks()](cv::Point origin, const cv::Mat& block) {
                      EXPECT_EQ(readies_, 1) << "a block before the blur was ready";
                      blocks(origin, block);
                    }};
  }

  // The plane, once every value was handed over once.
  const cv::Mat& values() const {
    EXPECT_EQ(cv::countNonZero(handed_ != 1), 0) << "values not handed over exactly once";
    return values_;
  }

 private:
  cv::Mat values_;
  cv::Mat handed_;
  int readies_ = 0;
};

// A blur of ramp (kept: the blurs may overwrite their plane) through the sink into a plane. A
// blur that says it only reads its plane must leave it as it was: the render then takes the
// ramp's own values from it.
template <typename Blur>
cv::Mat blurred(const cv::Mat& ramp, const Blur& blur, bool only_reads = false) {
  cv::Mat plane = ramp.clone();
  Gathered gathered(plane.size());
  blur(plane, gathered.sink());
  if (only_reads) {
    EXPECT_EQ(cv::countNonZero(plane != ramp), 0) << "the blur wrote its plane";
  }
  return gathered.values().clone();
}

// Layer shapes and kernel sides. A side of 0 stands for the crossover of the blur under test, -1
// for the side below it, -2 for twice the layer's longer side plus one (wider than the layer),
// -3 for the largest, "Blur Size" 4096.
struct BlurCase {
  cv::Size layer;
  int side;
};

int side_of(const BlurCase& c, int crossover) {
  switch (c.side) {
    case 0:
      return crossover;
    case -1:
      return crossover - 2;
    case -2:
      return 2 * std::max(c.layer.width, c.layer.height) + 1;
    case -3:
      return 2 * 4096 + 1;
  }
  return c.side;
}

// One pixel, one line, odd sizes, UHD width; 17 × 33 is one line past a whole batch of lanes in
// both directions for every instruction set (4, 8 and 16 lines), 257 × 35 one column past the
// box's strips and three rows past its blocks and the direct filter's smallest band.
std::vector<BlurCase> blur_cases() {
  const cv::Size layers[] = {{1, 1},    {1, 9},   {9, 1},   {37, 23},
                             {3840, 2}, {3, 541}, {17, 33}, {257, 35}};
  std::vector<BlurCase> cases;
  for (const cv::Size layer : layers) {
    for (const int side : {1, 3, -1, 0, -2, -3}) cases.push_back({layer, side});
  }
  return cases;
}

std::string describe(const BlurCase& c) {
  const char* labels[] = {
      "Largest", "WiderThanTheLayer", "BelowTheCrossover", "Crossover", "None", "", "Small"};
  return std::to_string(c.layer.width) + "x" + std::to_string(c.layer.height) + labels[c.side + 3];
}

void PrintTo(const BlurCase& c, std::ostream* os) {
  *os << describe(c);
}

// The vector kernels of each instruction set in turn; those this processor lacks are skipped
// and say so.
std::string isa_label(VectorIsa isa) {
  std::string label = isa_name(isa);
  label.erase(std::remove(label.begin(), label.end(), '-'), label.end());
  return label;
}

void skip_unless_here(VectorIsa isa) {
  if (!runs_here(isa)) GTEST_SKIP() << "this processor does not run " << isa_name(isa);
}

std::string table_case_name(const ::testing::TestParamInfo<std::tuple<BlurCase, VectorIsa>>& info) {
  return describe(std::get<0>(info.param)) + "_" + isa_label(std::get<1>(info.param));
}

// A case of the table with an instruction set; the test is skipped where the set does not run.
class SizeTable : public LedgerTest,
                  public ::testing::WithParamInterface<std::tuple<BlurCase, VectorIsa>> {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    skip_unless_here(std::get<1>(GetParam()));
  }
  PF_InData in_data_{};
};

class BoxSizes : public SizeTable {};
class GaussianSizes : public SizeTable {};

TEST_P(BoxSizes, BelowTheCrossoverTheLibrarysFilterBitForBitElseWithinTolerance) {
  const auto [blur_case, isa] = GetParam();
  const int side = side_of(blur_case, kExactBoxSide);
  // Sides differing across the axes check that each axis takes its own, and a side of 1 that
  // either pass can be left out.
  for (const cv::Size kernel :
       {cv::Size(side, side), cv::Size(side, 3), cv::Size(1, side), cv::Size(side, 1)}) {
    for (const double full : {255.0, 1.0}) {
      const cv::Mat ramp = ramp_like(blur_case.layer, full);
      const cv::Mat ours = blurred(
          ramp,
          [&](const cv::Mat& plane, const BlurSink& sink) {
            box_blur(&in_data_, plane, kernel, sink, isa);
          },
          true);
      if (std::max(kernel.width, kernel.height) < kExactBoxSide) {
        cv::Mat library;
        cv::blur(ramp, library, kernel, cv::Point(-1, -1), cv::BORDER_REPLICATE);
        EXPECT_EQ(cv::countNonZero(ours != library), 0) << kernel << " full " << full;
      } else {
        EXPECT_LE(largest_difference(ours, exact_box(ramp, kernel)), kTolerance * full)
            << kernel << " full " << full;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BoxSizes,
                         ::testing::Combine(::testing::ValuesIn(blur_cases()),
                                            ::testing::ValuesIn(kVectorIsas)),
                         table_case_name);

TEST_P(GaussianSizes, ThroughTheTransformWithinToleranceOfTheExactConvolution) {
  const auto [blur_case, isa] = GetParam();
  const int side = side_of(blur_case, kSpectralGaussianSide);
  for (const cv::Size kernel : {cv::Size(side, side), cv::Size(side, 3), cv::Size(1, side)}) {
    for (const double full : {255.0, 32768.0, 1.0}) {
      const cv::Mat ramp = ramp_like(blur_case.layer, full);
      const cv::Mat exact = exact_gaussian(ramp, kernel);
      const cv::Mat spectral = blurred(ramp, [&](const cv::Mat& plane, const BlurSink& sink) {
        gaussian_blur_spectral(&in_data_, plane, kernel, sink, isa);
      });
      EXPECT_LE(largest_difference(spectral, exact), kTolerance * full)
          << kernel << " full " << full;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GaussianSizes,
                         ::testing::Combine(::testing::ValuesIn(blur_cases()),
                                            ::testing::ValuesIn(kVectorIsas)),
                         table_case_name);

// The filters alone over every line length up to 100 and a few longer ones, so that transform
// lengths of every radix (2, 3, 4 and 5) and their mixtures come up, along rows (lines read
// across memory) and columns (lines side by side), 33 lines each: two whole batches of sixteen
// and one line more, or more whole batches of fewer lanes and one more.
class LineLengths : public LedgerTest, public ::testing::WithParamInterface<VectorIsa> {
 protected:
  PF_InData in_data_{};
};

// Rows into a sink, and columns in place, against the exact filter of each.
void expect_exact_lines(const LineFilter& filter, const cv::Mat& taps, const WorkerScratch& scratch,
                        const cv::Mat& rows, const std::string& what) {
  const cv::Mat one(1, 1, CV_64F, cv::Scalar(1.0));
  const cv::Mat gathered = blurred(rows, [&](const cv::Mat& plane, const BlurSink& sink) {
    sink.ready();
    filter.filter_rows(plane, scratch, sink.block);
  });
  EXPECT_LE(largest_difference(gathered, exact_separable(rows, taps, one)), kTolerance)
      << "rows, " << what;
  const cv::Mat columns = rows.t();
  cv::Mat filtered = columns.clone();
  filter.filter_columns(filtered, scratch);
  EXPECT_LE(largest_difference(filtered, exact_separable(columns, one, taps)), kTolerance)
      << "columns, " << what;
}

TEST_P(LineLengths, EveryLengthWithinToleranceOfTheExactFilter) {
  const VectorIsa isa = GetParam();
  skip_unless_here(isa);
  std::vector<int> lengths;
  for (int n = 1; n <= 100; ++n) lengths.push_back(n);
  for (const int n : {243, 250, 625, 1000}) lengths.push_back(n);
  for (const int n : lengths) {
    const cv::Mat rows = ramp_like(cv::Size(n, 33), 1.0);
    // Kernels wider than the line take one way whatever their width; the largest, the slowest to
    // check term by term, on a few lengths.
    std::vector<int> sides = {3, 2 * n + 1};
    if (n <= 3 || n == 17 || n == 100) sides.push_back(8193);
    for (const int side : sides) {
      const LineFilter spectral =
          LineFilter::spectral(&in_data_, cv::getGaussianKernel(side, 0.0, CV_32F), n, isa);
      const LineFilter window = LineFilter::window(side, n, isa);
      const WorkerScratch scratch(&in_data_, pass_workers(),
                                  std::max(spectral.scratch_bytes(), window.scratch_bytes()));
      const std::string what = std::to_string(n) + " long, side " + std::to_string(side);
      expect_exact_lines(spectral, gaussian_taps(side), scratch, rows,
                         what + ", transform " + std::to_string(spectral.transform_length()));
      expect_exact_lines(window, cv::Mat(side, 1, CV_64F, cv::Scalar(1.0 / side)), scratch, rows,
                         what + ", window");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Isas, LineLengths, ::testing::ValuesIn(kVectorIsas),
                         [](const auto& info) { return isa_label(info.param); });

class RampBlur : public LedgerTest {
 protected:
  PF_InData in_data_{};
};

// A square plane with a square kernel runs both passes on one filter and its spectrum; every
// other plane or kernel needs a filter per pass. Blurs of alternating shapes, one after another,
// must each match their own exact convolution, and the same blur twice give the same bits: no
// spectrum outlives its blur.
TEST_F(RampBlur, EachBlurUsesTheSpectrumOfItsOwnSizes) {
  const std::pair<cv::Size, cv::Size> blurs[] = {
      {{150, 150}, {151, 151}},                            // shared by rows and columns
      {{150, 120}, {151, 151}},                            // same kernel, lines of two lengths
      {{120, 150}, {151, 151}}, {{150, 150}, {151, 181}},  // same lengths, two kernels
      {{150, 150}, {181, 151}}, {{150, 150}, {151, 151}},
  };
  std::vector<cv::Mat> results;
  for (const auto& [layer, kernel] : blurs) {
    const cv::Mat ramp = ramp_like(layer, 1.0);
    results.push_back(blurred(ramp, [&](const cv::Mat& plane, const BlurSink& sink) {
      gaussian_blur_spectral(&in_data_, plane, kernel, sink);
    }));
    EXPECT_LE(largest_difference(results.back(), exact_gaussian(ramp, kernel)), kTolerance)
        << layer << " kernel " << kernel;
  }
  EXPECT_EQ(cv::countNonZero(results.front() != results.back()), 0);
}

// Below the crossover the render keeps the library's direct filter, in bands whose values are
// those of one call over the whole plane (the library takes another way for a plane one pixel
// wide as a whole, within a rounding of the bands'); from it on, the transform.
TEST_F(RampBlur, GaussianIsDirectBelowTheCrossoverAndThroughTheTransformFromIt) {
  const cv::Size layers[] = {{1, 1}, {1, 9}, {37, 23}, {300, 7}, {41, 300}};
  for (const cv::Size layer : layers) {
    const cv::Mat ramp = ramp_like(layer, 1.0);
    for (const int side : {1, 3, 19, kSpectralGaussianSide - 2, kSpectralGaussianSide}) {
      const cv::Size kernel(side, side);
      const auto blur_with = [&](auto blur) {
        return blurred(ramp, [&](const cv::Mat& plane, const BlurSink& sink) {
          blur(&in_data_, plane, kernel, sink);
        });
      };
      const cv::Mat ours = blur_with([](PF_InData* d, const cv::Mat& p, cv::Size k,
                                        const BlurSink& s) { gaussian_blur(d, p, k, s); });
      if (side < kSpectralGaussianSide) {
        cv::Mat library;
        cv::GaussianBlur(ramp, library, kernel, 0.0, 0.0, cv::BORDER_REPLICATE);
        if (layer.width > 1) {
          EXPECT_EQ(cv::countNonZero(ours != library), 0) << layer << " side " << side;
        } else {
          EXPECT_LE(largest_difference(ours, library), 1e-6) << layer << " side " << side;
        }
      } else {
        const cv::Mat spectral =
            blur_with([](PF_InData* d, const cv::Mat& p, cv::Size k, const BlurSink& s) {
              gaussian_blur_spectral(d, p, k, s);
            });
        EXPECT_EQ(cv::countNonZero(ours != spectral), 0) << layer << " side " << side;
      }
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
  // None at half and a third, small, the crossovers at full resolution, wider than the odd
  // layer, the largest.
  const A_long sizes[] = {1, 5, kSpectralGaussianSide / 2, kExactBoxSide / 2, 700, 4096};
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
    EXPECT_EQ(largest_difference(output.channel(3), staged(ramp)), 0.0) << "blue: the ramp";
    const cv::Mat alpha = output.channel(0);
    for (const int member : {1, 2}) {
      EXPECT_EQ(largest_difference(output.channel(member), alpha), 0.0) << "member " << member;
    }
    return alpha;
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

  // Below the crossover alpha is the library filter's result as staged, bit for bit; from it on
  // it lies within the tolerance of the exact blur in float, and a value on a rounding boundary
  // may round the other way at 8 and 16 bits.
  void expect_blur(const cv::Mat& alpha, const cv::Mat& library, const cv::Mat& exact,
                   bool library_order) const {
    if (library_order) {
      EXPECT_EQ(largest_difference(alpha, staged(library)), 0.0);
    } else if (GetParam().depth == 32) {
      EXPECT_LE(largest_difference(alpha, exact), kTolerance);
    } else {
      EXPECT_LE(largest_difference(alpha, staged(library)), 1.0);
    }
  }

  PF_InData in_data_{};
};

TEST_P(BlurredRender, GaussianIsTheLibrarysFilterBelowTheCrossoverElseWithinTolerance) {
  cv::Mat ramp;
  const cv::Mat alpha = render(BLUR_BLUR, ramp);
  cv::Mat library;
  cv::GaussianBlur(ramp, library, kernel(), 0.0, 0.0, cv::BORDER_REPLICATE);
  const bool direct = kernel().width < kSpectralGaussianSide;
  // A layer one pixel wide takes another way through the library's filter as a whole plane.
  if (direct && GetParam().layer.width == 1) {
    EXPECT_LE(largest_difference(alpha, staged(library)), 1.0);
    return;
  }
  expect_blur(alpha, library, direct ? cv::Mat() : exact_gaussian(ramp, kernel()), direct);
}

TEST_P(BlurredRender, BoxIsTheLibrarysFilterBelowTheCrossoverElseWithinTolerance) {
  cv::Mat ramp;
  const cv::Mat alpha = render(BLUR_NO_SCALE, ramp);
  cv::Mat library;
  cv::blur(ramp, library, kernel(), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  const bool library_order = kernel().width < kExactBoxSide;
  expect_blur(alpha, library, library_order ? cv::Mat() : exact_box(ramp, kernel()), library_order);
}

INSTANTIATE_TEST_SUITE_P(Table, BlurredRender, ::testing::ValuesIn(render_cases()),
                         [](const auto& info) { return describe(info.param); });

}  // namespace
}  // namespace testing
}  // namespace solvane
