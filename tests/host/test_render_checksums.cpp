// Whole renders through the plug-in, pinned to the output bytes they gave when recorded.
//
// Speed work on the engine (fused passes, skipped copies, other thread splits) must leave every
// output bit as it was. Each row renders one frame through the smart pre-render and smart render
// and compares a 64-bit hash of the output pixels with the recorded one. The rows cover every
// depth, "In/Out" mode, "Interpolation Mode" and blur choice, full and half resolution, and a
// few shading choices; widths are odd so that no row length is a multiple of a vector width,
// and the larger frames are split over several workers. A recorded hash changes only with a
// correctness fix that changes the output, and its row says so.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "param_table.h"
#include "plugin_test.h"
#include "test_layers.h"

namespace solvane {
namespace test {
namespace {

using minihost::Image;
using minihost::RenderOptions;
using minihost::RenderResult;

// How the shading turns the map into colours.
enum class Look {
  gradation,       // RGB, no background
  background,      // RGB mixed over a background colour
  layer_inverted,  // the layer's own colours, ramp inverted
};

struct ChecksumCase {
  const char* name;
  A_long depth;
  A_long width;
  A_long height;
  A_long downsample;  // the preview is 1/downsample of the full frame in both directions
  A_long in_out;
  A_long interpolation;
  A_long inside_threshold;
  A_long outside_threshold;
  A_long blur_mode;
  A_long blur_size;
  Look look;
  std::uint64_t hash;
};

// FNV-1a over the pixel bytes of every row (padding excluded), then the size.
std::uint64_t pixel_hash(const Image& image) {
  constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t hash = 0xcbf29ce484222325;
  const auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * kPrime; };
  const std::size_t row_bytes = image.pixel_size() * static_cast<std::size_t>(image.width());
  for (A_long y = 0; y < image.height(); ++y) {
    const auto* row = static_cast<const std::uint8_t*>(image.row(y));
    for (std::size_t i = 0; i < row_bytes; ++i) mix(row[i]);
  }
  for (A_long extent : {image.width(), image.height()}) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(extent >> shift));
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

void apply_look(minihost::Host& host, Look look) {
  host.set_int(PARAM_INVERT, look == Look::layer_inverted ? 1 : 0);
  host.set_int(PARAM_RENDER_MODE,
               look == Look::layer_inverted ? RENDER_MODE_LAYER : RENDER_MODE_RGB);
  host.set_int(PARAM_USE_BG_COLOR, look == Look::background ? 1 : 0);
  host.set_color(PARAM_GRADATION_COLOR, {255, 240, 120, 30});
  host.set_color(PARAM_BG_COLOR, {255, 20, 40, 90});
}

void apply_case(minihost::Host& host, const ChecksumCase& c) {
  host.set_int(PARAM_IN_OUT, c.in_out);
  host.set_int(PARAM_INSIDE_THRESHOLD, c.inside_threshold);
  host.set_int(PARAM_OUTSIDE_THRESHOLD, c.outside_threshold);
  host.set_int(PARAM_INTERPOLATION_MODE, c.interpolation);
  host.set_float(PARAM_POWER, 2.5);
  host.set_int(PARAM_BLUR_MODE, c.blur_mode);
  host.set_int(PARAM_BLUR_SIZE, c.blur_size);
  apply_look(host, c.look);
}

void PrintTo(const ChecksumCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderChecksumTest : public PluginTest, public ::testing::WithParamInterface<ChecksumCase> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
  }
};

TEST_P(RenderChecksumTest, OutputBytesAreTheRecordedOnes) {
  const ChecksumCase& c = GetParam();
  apply_case(host(), c);
  const Image input = make_layer(c.depth, c.width, c.height);
  RenderOptions options;
  options.downsample_x = options.downsample_y = {1, static_cast<A_u_long>(c.downsample)};
  options.validate_params = false;  // blur choices 4 and 5 lie beyond the popup's names

  const RenderResult result = host().render(input, options);

  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(hex(pixel_hash(result.output)), hex(c.hash));
}

constexpr A_long kIn = IN_OUT_INSIDE, kOut = IN_OUT_OUTSIDE, kBoth = IN_OUT_BOTH;
constexpr A_long kConstant = INTERP_CONSTANT, kLinear = INTERP_LINEAR, kSphere = INTERP_SPHERE,
                 kPower = INTERP_POWER;
constexpr A_long kNoBlur = BLUR_NONE, kBox = BLUR_NO_SCALE, kGaussian = BLUR_BLUR,
                 kMedian = BLUR_MEDIAN, kBilateral = BLUR_BILATERAL;
constexpr Look kGrad = Look::gradation, kBg = Look::background, kLayer = Look::layer_inverted;

// clang-format off
const ChecksumCase kCases[] = {
  // name                       depth  w    h   ds  in/out interp    in   out  blur      size look
  {"Inside8Linear",                8,  97,  61, 1, kIn,   kLinear,    6,   9, kNoBlur,    0, kGrad,  0xea1aa83f1f8a0009},
  {"Inside8LinearHalf",            8,  97,  61, 2, kIn,   kLinear,    6,   9, kNoBlur,    0, kBg,    0x22651466da45dae1},
  {"Outside8Constant",             8,  97,  61, 1, kOut,  kConstant,  6,   9, kNoBlur,    0, kLayer, 0xfc286e6234264522},
  {"Outside8ConstantHalf",         8,  97,  61, 2, kOut,  kConstant,  6,   9, kNoBlur,    0, kGrad,  0x548ad4a7e84d9f47},
  {"Both8Sphere",                  8,  97,  61, 1, kBoth, kSphere,    6,   9, kNoBlur,    0, kBg,    0x0eaab764e8b05a26},
  {"Both8SphereHalfGaussian",      8,  97,  61, 2, kBoth, kSphere,    6,   9, kGaussian,  5, kLayer, 0x19b4f0addc21d4d5},
  {"Inside8ThresholdZero",         8,  97,  61, 1, kIn,   kLinear,    0,   9, kNoBlur,    0, kGrad,  0x6b0923e89e2bab59},
  {"Inside8ThresholdZeroHalfBox",  8,  97,  61, 2, kIn,   kPower,     0,   9, kBox,       3, kBg,    0xcccb6f9330ef3025},
  {"Inside8PowerGaussian",         8,  97,  61, 1, kIn,   kPower,    12,   9, kGaussian,  7, kGrad,  0xf11d4b4e77886b59},
  {"Outside8Median",               8,  97,  61, 1, kOut,  kLinear,    6,  14, kMedian,    2, kBg,    0x33a5735cf4229e94},
  {"Both8Bilateral",               8,  97,  61, 1, kBoth, kLinear,    6,   9, kBilateral, 4, kLayer, 0xbd4f91b838318d49},
  {"Inside8DeeperThanTheShape",    8,  97,  61, 1, kIn,   kLinear,  200,   9, kNoBlur,    0, kGrad,  0x31a89451d1ec1691},
  {"Inside8Large",                 8, 641, 359, 1, kIn,   kLinear,   40,   9, kNoBlur,    0, kGrad,  0x985d363415581996},
  {"Both8LargeHalfGaussian",       8, 641, 359, 2, kBoth, kLinear,   30,  20, kGaussian, 10, kBg,    0x1e8012f8d43ca12f},
  {"Inside16Linear",              16,  97,  61, 1, kIn,   kLinear,    6,   9, kNoBlur,    0, kGrad,  0xf6eecdc307ce04b9},
  {"Inside16SphereHalf",          16,  97,  61, 2, kIn,   kSphere,    6,   9, kNoBlur,    0, kLayer, 0xfb413067fbb11125},
  {"Outside16LinearBox",          16,  97,  61, 1, kOut,  kLinear,    6,   9, kBox,       4, kBg,    0x54c6ff5b32c24f11},
  {"Outside16PowerHalfGaussian",  16,  97,  61, 2, kOut,  kPower,     6,   9, kGaussian,  3, kGrad,  0xf5b618e0f1b7c06b},
  {"Both16Constant",              16,  97,  61, 1, kBoth, kConstant,  6,   9, kNoBlur,    0, kLayer, 0xf5bc981e60c61be5},
  {"Both16LinearHalfMedian",      16,  97,  61, 2, kBoth, kLinear,    6,   9, kMedian,    2, kBg,    0xb7327dead8a18b17},
  {"Inside16ThresholdZeroGauss",  16,  97,  61, 1, kIn,   kLinear,    0,   9, kGaussian,  2, kGrad,  0x59310d21f80f2be1},
  {"Inside32Linear",              32,  97,  61, 1, kIn,   kLinear,    6,   9, kNoBlur,    0, kGrad,  0x7772150b90cef28d},
  {"Inside32ConstantHalf",        32,  97,  61, 2, kIn,   kConstant,  6,   9, kNoBlur,    0, kBg,    0x04a40586edd4b7d5},
  {"Outside32SphereGaussian",     32,  97,  61, 1, kOut,  kSphere,    6,   9, kGaussian,  6, kLayer, 0xd54a28471bf057c9},
  {"Outside32LinearHalfBox",      32,  97,  61, 2, kOut,  kLinear,    6,   9, kBox,       5, kGrad,  0xa6474cf6b21336d4},
  {"Both32Power",                 32,  97,  61, 1, kBoth, kPower,     6,   9, kNoBlur,    0, kBg,    0x9c603505cbce4f16},
  {"Both32HalfBilateral",         32,  97,  61, 2, kBoth, kLinear,    6,   9, kBilateral, 6, kLayer, 0xe2268eb2227f94b7},
  {"Inside32ThresholdZeroHalf",   32,  97,  61, 2, kIn,   kLinear,    0,   9, kNoBlur,    0, kGrad,  0x20984ba735593041},
  {"Both32Large",                 32, 641, 359, 1, kBoth, kLinear,   30,  30, kNoBlur,    0, kBg,    0x096fa1a026502355},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RenderChecksumTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace solvane
