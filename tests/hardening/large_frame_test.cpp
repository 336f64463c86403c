// A real float frame of more than 2^31 bytes per image through the module: 16384 x 8193 pixels,
// 2.1 GB each for the input and the output, several more for the working images. Run by
// `make test-large` (not in CI); each case prints its render time and the process's peak
// resident memory so far.
//
// The layer's coverage depends on the row alone, so every column of the frame's gradient must
// equal the one column of a narrow render of the same rows. "In/Out" Both covers every pixel and
// "Render Mode" Layer takes the colours from the layer, so each output pixel also shows that its
// own input pixel was read: the last row starts 2^31 bytes in, where a 32-bit offset wraps.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "param_table.h"
#include "plugin_test.h"

namespace solvane {
namespace test {
namespace {

using minihost::Image;

constexpr A_long kWidth = 16384;
constexpr A_long kHeight = 8193;
constexpr A_long kNarrowWidth = 4;
// The blur runs on different code paths for 4 and 16384 columns; the sums may round apart.
constexpr float kAlphaTolerance = 1e-5f;

// Bands of rows: a wide one, a thin half-covered one, and one that ends just above the last
// rows, so that the row past 2^31 bytes lies on a rising outside ramp.
float coverage(A_long y) {
  if (y >= 100 && y < 2000) return 1.0f;
  if (y >= 4000 && y < 4003) return 0.5f;
  if (y >= 8150 && y < 8190) return 1.0f;
  return 0.0f;
}

Image banded_layer(A_long width) {
  Image image(32, width, kHeight);
  for (A_long y = 0; y < kHeight; ++y) {
    const float alpha = coverage(y);
    const float green = static_cast<float>(y) / (kHeight - 1);
    for (A_long x = 0; x < width; ++x) {
      const float red = static_cast<float>(x) / (width - 1);
      const float blue = static_cast<float>((x * 7 + y * 13) % 256) / 255.0f;
      image.at<PF_PixelFloat>(x, y) = {alpha, red, green, blue};
    }
  }
  return image;
}

double peak_resident_gb() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / (1024.0 * 1024.0);
}

class LargeFrame : public PluginTest, public ::testing::WithParamInterface<A_u_long> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
    host().set_int(PARAM_IN_OUT, IN_OUT_BOTH);
    host().set_int(PARAM_INSIDE_THRESHOLD, 30);
    host().set_int(PARAM_OUTSIDE_THRESHOLD, 40);
    host().set_int(PARAM_RENDER_MODE, RENDER_MODE_LAYER);
    host().set_int(PARAM_BLUR_MODE, BLUR_BLUR);
    host().set_int(PARAM_BLUR_SIZE, 4);
  }
  minihost::RenderOptions options() const {
    minihost::RenderOptions o;
    o.downsample_x = {1, GetParam()};
    o.downsample_y = o.downsample_x;
    return o;
  }
};

TEST_P(LargeFrame, RendersEveryRowAsANarrowFrameDoes) {
  const minihost::RenderResult narrow = host().render(banded_layer(kNarrowWidth), options());
  ASSERT_EQ(narrow.err, PF_Err_NONE);
  const Image input = banded_layer(kWidth);
  ASSERT_GE(static_cast<double>(input.rowbytes()) * (kHeight - 1), 2147483648.0);

  const auto start = std::chrono::steady_clock::now();
  const minihost::RenderResult wide = host().render(input, options());
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(wide.err, PF_Err_NONE);
  std::printf(
      "[  LARGE   ] %dx%d float at 1/%u: %zu bytes per image, render %.1f s, peak %.1f GB\n",
      kWidth, kHeight, GetParam(), wide.output.bytes().size(), seconds.count(), peak_resident_gb());

  int wrong_rows = 0;
  for (A_long y = 0; y < kHeight; ++y) {
    const float alpha = narrow.output.at<PF_PixelFloat>(0, y).alpha;
    bool row_ok = true;
    for (A_long x = 0; x < kWidth; ++x) {
      const PF_PixelFloat& in = input.at<PF_PixelFloat>(x, y);
      const PF_PixelFloat& out = wide.output.at<PF_PixelFloat>(x, y);
      row_ok = row_ok && std::abs(out.alpha - alpha) <= kAlphaTolerance && out.red == in.red &&
               out.green == in.green && out.blue == in.blue;
    }
    if (!row_ok && ++wrong_rows <= 5) ADD_FAILURE() << "row " << y << " differs";
  }
  EXPECT_EQ(wrong_rows, 0);
}

INSTANTIATE_TEST_SUITE_P(Downsample, LargeFrame, ::testing::Values(1u, 2u),
                         [](const auto& info) { return "OneIn" + std::to_string(info.param); });

}  // namespace
}  // namespace test
}  // namespace solvane
