// What a buggy or hostile host may send: parameter values beyond their choices and ranges,
// downsample factors that give no size, pixels that are not numbers, rows that overlap, extents
// beyond the image, records and callbacks left out. Each is answered with an error code or a
// defined result, never a fault, and after every command nothing is left behind in the host.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine_oracle.h"
#include "param_table.h"
#include "plugin_test.h"
#include "test_layers.h"

namespace solvane {
namespace test {
namespace {

using minihost::Callback;
using minihost::CallReport;
using minihost::CallSetup;
using minihost::Host;
using minihost::Image;
using minihost::RenderOptions;
using minihost::RenderResult;

constexpr A_long kWidth = 40;
constexpr A_long kHeight = 30;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Thresholds the small layers do not saturate, so that the ramp shows.
void base_settings(Host& host) {
  host.set_int(PARAM_INSIDE_THRESHOLD, 6);
  host.set_int(PARAM_OUTSIDE_THRESHOLD, 9);
}

// Unwritten pixels show: NaN at 32 bits, 0xAB bytes otherwise.
RenderOptions marked_options(PF_RationalScale downsample = {1, 1}) {
  RenderOptions o;
  o.prefill = [](Image& image) { image.fill_marker(); };
  o.downsample_x = o.downsample_y = downsample;
  o.validate_params = false;  // the values under test lie beyond what the parameters accept
  return o;
}

Image marked(A_long depth) {
  Image image(depth, kWidth, kHeight);
  image.fill_marker();
  return image;
}

void expect_balanced(const CallReport& report) {
  EXPECT_TRUE(report.balance.balanced()) << report.balance.describe();
}

// ---------------------------------------------------------------------------------------------
// Parameter values and downsample factors

using Settings = void (*)(Host&);

enum class Outcome {
  error,       // the render fails with `expected` and leaves the output as it was
  same_as,     // renders the same bytes as `reference`, settings a host may rightly send
  flat_map,    // no ramp: covered pixels in the gradation colour at the layer's alpha
  engine_own,  // succeeds with the engine's own result for the record
};

struct ValueCase {
  const char* name;
  A_long depth;
  PF_RationalScale downsample;
  Settings hostile;
  Outcome outcome;
  PF_Err expected = PF_Err_NONE;
  Settings reference = nullptr;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// The 8-bit render of a map that is 0 everywhere, with the default colours and no background:
// every covered pixel shaded fully (f = 1) in red at its own alpha, every other pixel the map's 0.
void expect_flat_map(const Image& input, const Image& output) {
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      const PF_Pixel in = input.at<PF_Pixel>(x, y);
      const PF_Pixel out = output.at<PF_Pixel>(x, y);
      const PF_Pixel expected = in.alpha ? PF_Pixel{in.alpha, 255, 0, 0} : PF_Pixel{0, 0, 0, 0};
      ASSERT_EQ(std::memcmp(&out, &expected, sizeof out), 0) << "pixel " << x << ", " << y;
    }
  }
}

class HostileValueTest : public PluginTest, public ::testing::WithParamInterface<ValueCase> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
    base_settings(host());
  }
};

TEST_P(HostileValueTest, AnswersWithAnErrorOrADefinedResult) {
  const ValueCase& c = GetParam();
  c.hostile(host());
  const Image input = make_layer(c.depth, kWidth, kHeight);
  const RenderOptions o = marked_options(c.downsample);

  const RenderResult result = host().render(input, o);

  expect_balanced(result.render_report);
  if (c.outcome == Outcome::error) {
    EXPECT_EQ(result.err, c.expected);
    EXPECT_TRUE(result.output.same_pixels(marked(c.depth)));
    EXPECT_EQ(result.render_report.count(Callback::iterate), 0u);
    return;
  }
  ASSERT_EQ(result.err, PF_Err_NONE);
  switch (c.outcome) {
    case Outcome::same_as: {
      Host reference(plugin_module());
      ASSERT_EQ(reference.global_setup(), PF_Err_NONE);
      ASSERT_EQ(reference.params_setup(), PF_Err_NONE);
      base_settings(reference);
      c.reference(reference);
      const RenderResult expected = reference.render(input, o);
      ASSERT_EQ(expected.err, PF_Err_NONE);
      EXPECT_TRUE(result.output.same_pixels(expected.output));
      EXPECT_TRUE(reference.balance().balanced()) << reference.balance().describe();
      break;
    }
    case Outcome::flat_map:
      ASSERT_EQ(c.depth, 8);
      expect_flat_map(input, result.output);
      break;
    default:
      EXPECT_TRUE(result.output.same_pixels(engine_render(input, record_from(host()), c.depth, o)));
      break;
  }
}

constexpr PF_RationalScale kFull = {1, 1};
constexpr PF_RationalScale kHalf = {1, 2};

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileValueTest,
    ::testing::Values(
        // Popups beyond their choices. "In/Out" without a side measures nothing: a flat map,
        // shaded with the layer's own coverage as "Inside" is.
        ValueCase{"InOutZero", 8, kFull, [](Host& h) { h.set_int(PARAM_IN_OUT, 0); },
                  Outcome::flat_map},
        ValueCase{"InOutSeven", 8, kFull, [](Host& h) { h.set_int(PARAM_IN_OUT, 7); },
                  Outcome::flat_map},
        // Any other curve is no curve, as Linear; any other render mode white over black.
        ValueCase{"InterpolationNine", 16, kFull,
                  [](Host& h) { h.set_int(PARAM_INTERPOLATION_MODE, 9); }, Outcome::same_as,
                  PF_Err_NONE, [](Host& h) { h.set_int(PARAM_INTERPOLATION_MODE, INTERP_LINEAR); }},
        ValueCase{"RenderModeMinusOne", 32, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_RENDER_MODE, -1);
                    h.set_int(PARAM_USE_BG_COLOR, 1);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_USE_BG_COLOR, 1);
                    h.set_color(PARAM_GRADATION_COLOR, {255, 255, 255, 255});
                    h.set_color(PARAM_BG_COLOR, {255, 0, 0, 0});
                  }},
        // A blur choice the engine does not know blurs nothing, as "No Blur".
        ValueCase{"BlurModeZero", 8, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, 0);
                    h.set_int(PARAM_BLUR_SIZE, 5);
                  },
                  Outcome::same_as, PF_Err_NONE, [](Host& h) { h.set_int(PARAM_BLUR_SIZE, 5); }},
        ValueCase{"BlurModeSix", 16, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, 6);
                    h.set_int(PARAM_BLUR_SIZE, 5);
                  },
                  Outcome::same_as, PF_Err_NONE, [](Host& h) { h.set_int(PARAM_BLUR_SIZE, 5); }},
        ValueCase{"BlurModeHundred", 32, kHalf,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, 100);
                    h.set_int(PARAM_BLUR_SIZE, 5);
                  },
                  Outcome::same_as, PF_Err_NONE, [](Host& h) { h.set_int(PARAM_BLUR_SIZE, 5); }},
        // Negative thresholds: every distance lies beyond them, so the ramp is flat.
        ValueCase{"NegativeInsideThreshold", 8, kFull,
                  [](Host& h) { h.set_int(PARAM_INSIDE_THRESHOLD, -5); }, Outcome::flat_map},
        ValueCase{"LowestThresholdConstant", 8, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_CONSTANT);
                    h.set_int(PARAM_INSIDE_THRESHOLD, INT_MIN);
                  },
                  Outcome::flat_map},
        // "Blur Size" beyond 0..4096 counts as the nearest end; a negative size is no blur.
        ValueCase{"NegativeBlurSizeHalf", 8, kHalf,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, -1);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) { h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE); }},
        ValueCase{"NegativeBlurSizeGaussian", 16, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_BLUR);
                    h.set_int(PARAM_BLUR_SIZE, -7);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) { h.set_int(PARAM_BLUR_MODE, BLUR_BLUR); }},
        ValueCase{"LowestBlurSize", 32, kHalf,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, INT_MIN);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) { h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE); }},
        ValueCase{"HighestBlurSize", 8, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, INT_MAX);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, 4096);
                  }},
        // An enlarged preview scales the blur up; the radius stays within 4096 all the same.
        ValueCase{"EnlargedPreviewBlur", 8, PF_RationalScale{2, 1},
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, 4096);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_NO_SCALE);
                    h.set_int(PARAM_BLUR_SIZE, 2048);
                  }},
        // The bilateral choice gives no weight beyond 15 pixels: a wider window renders the same
        // and costs no more.
        ValueCase{"BilateralAtTheLargestSize", 16, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_BILATERAL);
                    h.set_int(PARAM_BLUR_SIZE, 4096);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_BILATERAL);
                    h.set_int(PARAM_BLUR_SIZE, 15);
                  }},
        // The median choice takes windows up to 5 on float ramps; the library refuses more.
        ValueCase{"MedianWindowOverFive", 8, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_BLUR_MODE, BLUR_MEDIAN);
                    h.set_int(PARAM_BLUR_SIZE, 3);
                  },
                  Outcome::error, PF_Err_INTERNAL_STRUCT_DAMAGED},
        // "Power" beyond the float range is read as the infinity of its sign.
        ValueCase{"PowerBeyondFloat", 32, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_POWER);
                    h.set_float(PARAM_POWER, 1e300);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_POWER);
                    h.set_float(PARAM_POWER, kInfinity);
                  }},
        ValueCase{"PowerBelowFloat", 8, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_POWER);
                    h.set_float(PARAM_POWER, -1e300);
                  },
                  Outcome::same_as, PF_Err_NONE,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_POWER);
                    h.set_float(PARAM_POWER, -kInfinity);
                  }},
        ValueCase{"PowerNotANumber", 16, kFull,
                  [](Host& h) {
                    h.set_int(PARAM_INTERPOLATION_MODE, INTERP_POWER);
                    h.set_float(PARAM_POWER, std::nan(""));
                  },
                  Outcome::engine_own},
        // Downsample factors that give no full-resolution size are refused.
        ValueCase{"ZeroNumerator", 8, PF_RationalScale{0, 1}, [](Host&) {}, Outcome::error,
                  PF_Err_INTERNAL_STRUCT_DAMAGED},
        ValueCase{"ZeroDenominator", 16, PF_RationalScale{1, 0}, [](Host&) {}, Outcome::error,
                  PF_Err_INTERNAL_STRUCT_DAMAGED},
        ValueCase{"ZeroFactor", 32, PF_RationalScale{0, 0}, [](Host&) {}, Outcome::error,
                  PF_Err_INTERNAL_STRUCT_DAMAGED},
        ValueCase{"NegativeNumerator", 8, PF_RationalScale{-1, 2}, [](Host&) {}, Outcome::error,
                  PF_Err_INTERNAL_STRUCT_DAMAGED},
        ValueCase{"FullSizeBeyondTheIntRange", 8, PF_RationalScale{1, 0x7FFFFFFF}, [](Host&) {},
                  Outcome::error, PF_Err_INTERNAL_STRUCT_DAMAGED},
        // 3/8192 is not a whole ratio: it asks for a full-resolution mask of 9 gigabytes, and
        // the host refuses the memory.
        ValueCase{"FullSizeBeyondTheHostsMemory", 8, PF_RationalScale{3, 8192},
                  [](Host& h) { h.faults.largest_handle = A_u_longlong{1} << 26; }, Outcome::error,
                  PF_Err_INTERNAL_STRUCT_DAMAGED},
        // 1/4096 of a 20-gigabyte full-resolution frame is measured in the layer's memory.
        ValueCase{"WholePreviewOfAFrameBeyondTheHostsMemory", 8, PF_RationalScale{1, 4096},
                  [](Host& h) { h.faults.largest_handle = A_u_longlong{1} << 26; },
                  Outcome::engine_own},
        ValueCase{"SmallerThanAPixel", 16, PF_RationalScale{INT_MAX, 1}, [](Host&) {},
                  Outcome::error, PF_Err_INTERNAL_STRUCT_DAMAGED},
        // Factors not of the form 1/n measure on the size they give.
        ValueCase{"EnlargedPreview", 16, PF_RationalScale{2, 1}, [](Host&) {}, Outcome::engine_own},
        ValueCase{"TwoThirds", 32, PF_RationalScale{2, 3},
                  [](Host& h) { h.set_int(PARAM_IN_OUT, IN_OUT_BOTH); }, Outcome::engine_own}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Pixels that are not numbers

class HostilePixelTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
    base_settings(host());
  }
};

// Alpha of +inf or far above 1.0 covers like 1.0; NaN or -inf alpha covers nothing; colours that
// are not numbers reach only their own pixel. Every other pixel renders as in the clean layer.
TEST_F(HostilePixelTest, NonFiniteFloatPixelsChangeOnlyThemselves) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  host().set_int(PARAM_RENDER_MODE, RENDER_MODE_LAYER);  // the layer's colours are shaded
  const Image clean = make_layer(32, kWidth, kHeight);
  Image hostile = clean;
  std::vector<std::pair<A_long, A_long>> changed;
  int covered = 0;
  int clear = 0;
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      PF_PixelFloat& p = hostile.at<PF_PixelFloat>(x, y);
      if (p.alpha == 1.0f && covered < 3 && (x + y) % 7 == 0) {
        const float alphas[] = {inf, 1e10f, std::numeric_limits<float>::max()};
        p = {alphas[covered++], nan, inf, -inf};
        changed.emplace_back(x, y);
      } else if (p.alpha == 0.0f && clear < 2 && (x + y) % 5 == 0) {
        p.alpha = clear++ == 0 ? nan : -inf;
      }
    }
  }
  ASSERT_EQ(covered, 3);
  ASSERT_EQ(clear, 2);

  const RenderResult expected = host().render(clean, marked_options());
  const RenderResult result = host().render(hostile, marked_options());

  ASSERT_EQ(result.err, PF_Err_NONE);
  expect_balanced(result.render_report);
  Image compared = result.output;
  for (const auto& [x, y] : changed) {
    compared.at<PF_PixelFloat>(x, y) = expected.output.at<PF_PixelFloat>(x, y);
  }
  EXPECT_TRUE(compared.same_pixels(expected.output));
}

// ---------------------------------------------------------------------------------------------
// Rows, extents and records

// The image with padding bytes after each row.
Image padded(const Image& image, A_long padding) {
  Image copy(image.depth(), image.width(), image.height(),
             image.width() * static_cast<A_long>(image.pixel_size()) + padding);
  for (A_long y = 0; y < image.height(); ++y) {
    std::memcpy(copy.row(y), image.row(y), image.width() * image.pixel_size());
  }
  return copy;
}

// The records of one command, complete and valid, for a test to spoil before sending.
struct Records {
  explicit Records(Host& host, A_long depth = 8, A_long padding = 0)
      : input(padded(make_layer(depth, kWidth, kHeight), padding)),
        output(padded(marked(depth), padding)) {
    in_world = input.world();
    out_world = output.world();
    setup.layer_pixels = &in_world;
    setup.output = &out_world;
    setup.layer_result_rect = {0, 0, kWidth, kHeight};
    setup.layer_max_result_rect = setup.layer_result_rect;
    pre_input.output_request.rect = setup.layer_result_rect;
    pre_input.bitdepth = static_cast<A_short>(depth);
    pre_callbacks = *Host::pre_render_callbacks();
    pre_extra = {&pre_input, &pre_output, &pre_callbacks};
    render_input.output_request = pre_input.output_request;
    render_input.bitdepth = static_cast<A_short>(depth);
    render_callbacks = *Host::smart_render_callbacks();
    render_extra = {&render_input, &render_callbacks};
    for (std::size_t i = 0; i < host.param_count(); ++i) {
      params.push_back(host.current(static_cast<A_long>(i)));
    }
    params[PARAM_INPUT].u.ld = in_world;
    for (auto& param : params) param_pointers.push_back(&param);
    param_list = param_pointers.data();
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // The records cmd takes, as a host passes them.
  PF_Err send(Host& host, PF_Cmd cmd, CallReport* report) {
    void* extra = cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&pre_extra)
                  : cmd == PF_Cmd_SMART_RENDER   ? static_cast<void*>(&render_extra)
                                                 : nullptr;
    const bool plain = cmd == PF_Cmd_RENDER;
    return host.send(cmd, out_data, plain ? param_list : nullptr, plain ? output_arg : nullptr,
                     extra, setup, report);
  }

  Image input;
  Image output;
  PF_EffectWorld in_world;
  PF_EffectWorld out_world;
  CallSetup setup;
  PF_OutData out = {};
  PF_OutData* out_data = &out;
  PF_PreRenderInput pre_input = {};
  PF_PreRenderOutput pre_output = {};
  PF_PreRenderCallbacks pre_callbacks;
  PF_PreRenderExtra pre_extra;
  PF_SmartRenderInput render_input = {};
  PF_SmartRenderCallbacks render_callbacks;
  PF_SmartRenderExtra render_extra;
  std::vector<PF_ParamDef> params;
  std::vector<PF_ParamDef*> param_pointers;
  PF_ParamDef** param_list;
  PF_LayerDef* output_arg = &out_world;
};

class HostileRecordTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
    base_settings(host());
  }
};

// Rows closer together than a row is long would have the engine read and write past the host's
// buffer; rows or pixels off their channels' alignment would have it access channels where none
// can be. Both are refused before anything is read, at every depth and on either image.
TEST_F(HostileRecordTest, RowsTheEngineCannotWalkAreRefused) {
  struct Case {
    A_long depth;
    bool on_output;
    A_long pixels;  // rowbytes: this many pixels and bytes; a row has kWidth pixels
    A_long bytes;
    A_long data_offset;  // bytes from the start of the buffer to the first row
  };
  for (const Case c :
       {Case{8, false, kWidth, -1, 0}, Case{16, true, 1, 0, 0}, Case{32, false, 0, 0, 0},
        Case{32, true, -(kWidth - 1), 0, 0}, Case{16, false, -kWidth, 1, 0},
        Case{16, true, kWidth, 1, 0}, Case{32, false, kWidth, 2, 0}, Case{32, true, kWidth, 0, 2},
        Case{16, false, kWidth, 0, 1}}) {
    // Sixteen bytes of padding, a pixel at every depth, keep every row inside the buffer.
    Records r(host(), c.depth, 16);
    PF_EffectWorld& world = c.on_output ? r.out_world : r.in_world;
    world.rowbytes = c.pixels * static_cast<A_long>(r.input.pixel_size()) + c.bytes;
    world.data = static_cast<char*>(world.data) + c.data_offset;
    SCOPED_TRACE(std::to_string(c.depth) + (c.on_output ? " output " : " input ") +
                 std::to_string(world.rowbytes) + " from " + std::to_string(c.data_offset));
    CallReport report;

    EXPECT_EQ(r.send(host(), PF_Cmd_SMART_RENDER, &report), PF_Err_INTERNAL_STRUCT_DAMAGED);

    expect_balanced(report);
    EXPECT_TRUE(r.output.same_pixels(marked(c.depth)));
    EXPECT_EQ(report.count(Callback::iterate), 0u);
  }
}

// Rows stored bottom first (negative rowbytes) are rows all the same.
TEST_F(HostileRecordTest, BottomUpRowsRenderAsTopDown) {
  Records top_down(host(), 16);
  CallReport report;
  ASSERT_EQ(top_down.send(host(), PF_Cmd_SMART_RENDER, &report), PF_Err_NONE);

  Records bottom_up(host(), 16);
  Image flipped(16, kWidth, kHeight);
  for (A_long y = 0; y < kHeight; ++y) {
    std::memcpy(flipped.row(kHeight - 1 - y), bottom_up.input.row(y),
                kWidth * flipped.pixel_size());
  }
  bottom_up.in_world.data = flipped.row(kHeight - 1);
  bottom_up.in_world.rowbytes = -flipped.rowbytes();
  ASSERT_EQ(bottom_up.send(host(), PF_Cmd_SMART_RENDER, &report), PF_Err_NONE);

  expect_balanced(report);
  EXPECT_TRUE(bottom_up.output.same_pixels(top_down.output));
}

// The pixel pass covers the part of extent_hint that lies on the image; a hint turned inside
// out covers nothing. The host is never asked to iterate beyond the image.
struct ExtentCase {
  const char* name;
  PF_LRect hint;
  PF_LRect area;  // what the iteration is asked to cover
};

void PrintTo(const ExtentCase& c, std::ostream* os) {
  *os << c.name;
}

class ExtentTest : public HostileRecordTest, public ::testing::WithParamInterface<ExtentCase> {};

TEST_P(ExtentTest, IteratesOnlyOverTheImage) {
  const ExtentCase& c = GetParam();
  for (A_long depth : {8, 32}) {
    SCOPED_TRACE(depth);
    const Image input = make_layer(depth, kWidth, kHeight);
    RenderOptions o = marked_options();
    o.extent_hint = c.hint;

    const RenderResult result = host().render(input, o);

    ASSERT_EQ(result.err, PF_Err_NONE);
    expect_balanced(result.render_report);
    const auto passes = result.render_report.of(Callback::iterate);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].rect.left, c.area.left);
    EXPECT_EQ(passes[0].rect.top, c.area.top);
    EXPECT_EQ(passes[0].rect.right, c.area.right);
    EXPECT_EQ(passes[0].rect.bottom, c.area.bottom);
    EXPECT_EQ(passes[0].value, c.area.bottom - c.area.top);  // progress final
    o.extent_hint = c.area;
    EXPECT_TRUE(result.output.same_pixels(engine_render(input, record_from(host()), depth, o)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtentTest,
    ::testing::Values(
        ExtentCase{
            "BeyondEveryEdge", {-10, -10, kWidth + 10, kHeight + 10}, {0, 0, kWidth, kHeight}},
        ExtentCase{"WholeIntRange", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, kWidth, kHeight}},
        ExtentCase{"PartlyBeyond", {-5, 10, 20, kHeight + 100}, {0, 10, 20, kHeight}},
        ExtentCase{"InsideOut", {30, 20, 5, 3}, {30, 20, 30, 20}},
        ExtentCase{"EntirelyBeyond", {kWidth + 5, -50, kWidth + 50, -5}, {kWidth, 0, kWidth, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A basic suite in front of the host's that hands out one suite with one function missing. The
// plug-in calls the host from one thread at a time here, so plain statics carry the state.
struct Hollow {
  const char* suite;
  std::size_t slots;    // functions in the table
  std::size_t missing;  // the slot handed out null
};
SPBasicSuite* g_host_basic = nullptr;
Hollow g_hollow = {};
PF_UnusedSlot g_hollow_table[16];

SPErr hollow_acquire(const char* name, A_long version, const void** suite) {
  const SPErr err = g_host_basic->AcquireSuite(name, version, suite);
  if (err == kSPNoError && *suite && std::strcmp(name, g_hollow.suite) == 0) {
    std::memcpy(g_hollow_table, *suite, g_hollow.slots * sizeof(PF_UnusedSlot));
    g_hollow_table[g_hollow.missing] = nullptr;
    *suite = g_hollow_table;
  }
  return err;
}

SPErr hollow_release(const char* name, A_long version) {
  return g_host_basic->ReleaseSuite(name, version);
}

SPBasicSuite g_hollow_basic = [] {
  SPBasicSuite basic = {};
  basic.AcquireSuite = hollow_acquire;
  basic.ReleaseSuite = hollow_release;
  return basic;
}();

void hand_out_hollow(PF_InData& in, Hollow hollow) {
  g_host_basic = in.pica_basicP;
  g_hollow = hollow;
  in.pica_basicP = &g_hollow_basic;
}

SPBasicSuite g_empty_basic = {};
PF_UtilCallbacks g_empty_utils = {};

// Records and callbacks left out. A handler that misses one of its own answers
// PF_Err_BAD_CALLBACK_PARAM before it calls the host; a suite that cannot be had, or that lacks
// a function the handler calls, is an exception inside the plug-in and 512 at its entry.
struct RecordCase {
  const char* name;
  PF_Cmd cmd;
  void (*spoil)(Records&);
  void (*spoil_in_data)(PF_InData&);
  PF_Err expected;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

void keep(Records&) {}
void keep_in_data(PF_InData&) {}

class MissingRecordTest : public HostileRecordTest,
                          public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MissingRecordTest, AnswersWithAnErrorCode) {
  const RecordCase& c = GetParam();
  Records r(host());
  std::strcpy(r.out.return_msg, "host text");
  c.spoil(r);
  r.setup.edit_in_data = c.spoil_in_data;
  CallReport report;

  EXPECT_EQ(r.send(host(), c.cmd, &report), c.expected);

  expect_balanced(report);
  EXPECT_STREQ(r.out.return_msg, "host text");
  EXPECT_EQ(report.count(Callback::iterate), 0u);
}

constexpr PF_Err kBad = PF_Err_BAD_CALLBACK_PARAM;
constexpr PF_Err kDamaged = PF_Err_INTERNAL_STRUCT_DAMAGED;

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingRecordTest,
    ::testing::Values(RecordCase{"AboutWithoutOutData", PF_Cmd_ABOUT,
                                 [](Records& r) { r.out_data = nullptr; }, keep_in_data, kBad},
                      RecordCase{"GlobalSetupWithoutOutData", PF_Cmd_GLOBAL_SETUP,
                                 [](Records& r) { r.out_data = nullptr; }, keep_in_data, kBad},
                      RecordCase{"ParamsSetupWithoutOutData", PF_Cmd_PARAMS_SETUP,
                                 [](Records& r) { r.out_data = nullptr; }, keep_in_data, kBad},
                      RecordCase{"ParamsSetupWithoutAddParam", PF_Cmd_PARAMS_SETUP, keep,
                                 [](PF_InData& in) { in.inter.add_param = nullptr; }, kBad},
                      RecordCase{"ParamsSetupWithoutUtilities", PF_Cmd_PARAMS_SETUP, keep,
                                 [](PF_InData& in) { in.utils = nullptr; }, kBad},
                      RecordCase{"ParamsSetupWithoutStrcpy", PF_Cmd_PARAMS_SETUP, keep,
                                 [](PF_InData& in) { in.utils = &g_empty_utils; }, kBad},
                      RecordCase{"UpdateUiWithoutCheckout", PF_Cmd_UPDATE_PARAMS_UI, keep,
                                 [](PF_InData& in) { in.inter.checkout_param = nullptr; }, kBad},
                      RecordCase{"UpdateUiWithoutCheckin", PF_Cmd_UPDATE_PARAMS_UI, keep,
                                 [](PF_InData& in) { in.inter.checkin_param = nullptr; }, kBad},
                      RecordCase{"PreRenderWithoutExtra", PF_Cmd_SMART_PRE_RENDER,
                                 [](Records& r) { r.pre_extra = {}; }, keep_in_data, kBad},
                      RecordCase{"PreRenderWithoutInput", PF_Cmd_SMART_PRE_RENDER,
                                 [](Records& r) { r.pre_extra.input = nullptr; }, keep_in_data,
                                 kBad},
                      RecordCase{"PreRenderWithoutOutput", PF_Cmd_SMART_PRE_RENDER,
                                 [](Records& r) { r.pre_extra.output = nullptr; }, keep_in_data,
                                 kBad},
                      RecordCase{"PreRenderWithoutCallbacks", PF_Cmd_SMART_PRE_RENDER,
                                 [](Records& r) { r.pre_extra.cb = nullptr; }, keep_in_data, kBad},
                      RecordCase{"PreRenderWithoutCheckoutLayer", PF_Cmd_SMART_PRE_RENDER,
                                 [](Records& r) { r.pre_callbacks.checkout_layer = nullptr; },
                                 keep_in_data, kBad},
                      RecordCase{"SmartRenderWithoutInput", PF_Cmd_SMART_RENDER,
                                 [](Records& r) { r.render_extra.input = nullptr; }, keep_in_data,
                                 kBad},
                      RecordCase{"SmartRenderWithoutCallbacks", PF_Cmd_SMART_RENDER,
                                 [](Records& r) { r.render_extra.cb = nullptr; }, keep_in_data,
                                 kBad},
                      RecordCase{
                          "SmartRenderWithoutLayerPixels", PF_Cmd_SMART_RENDER,
                          [](Records& r) { r.render_callbacks.checkout_layer_pixels = nullptr; },
                          keep_in_data, kBad},
                      RecordCase{"SmartRenderWithoutCheckoutOutput", PF_Cmd_SMART_RENDER,
                                 [](Records& r) { r.render_callbacks.checkout_output = nullptr; },
                                 keep_in_data, kBad},
                      RecordCase{"SmartRenderWithoutParamCheckout", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) { in.inter.checkout_param = nullptr; }, kBad},
                      RecordCase{"SmartRenderWithoutParamCheckin", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) { in.inter.checkin_param = nullptr; }, kBad},
                      RecordCase{"PlainRenderWithoutParams", PF_Cmd_RENDER,
                                 [](Records& r) { r.param_list = nullptr; }, keep_in_data, kBad},
                      RecordCase{"PlainRenderWithoutTheLayer", PF_Cmd_RENDER,
                                 [](Records& r) { r.param_pointers[PARAM_INPUT] = nullptr; },
                                 keep_in_data, kBad},
                      RecordCase{"PlainRenderWithoutOutput", PF_Cmd_RENDER,
                                 [](Records& r) { r.output_arg = nullptr; }, keep_in_data, kBad},
                      RecordCase{"AboutWithoutBasicSuite", PF_Cmd_ABOUT, keep,
                                 [](PF_InData& in) { in.pica_basicP = nullptr; }, kDamaged},
                      RecordCase{"SmartRenderWithoutBasicSuite", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) { in.pica_basicP = nullptr; }, kDamaged},
                      RecordCase{"GlobalSetupWithAnEmptyBasicSuite", PF_Cmd_GLOBAL_SETUP, keep,
                                 [](PF_InData& in) { in.pica_basicP = &g_empty_basic; }, kDamaged},
                      RecordCase{"AboutWithoutSprintf", PF_Cmd_ABOUT, keep,
                                 [](PF_InData& in) { hand_out_hollow(in, {kPFANSISuite, 16, 15}); },
                                 kDamaged},
                      RecordCase{"GlobalSetupWithoutRegistration", PF_Cmd_GLOBAL_SETUP, keep,
                                 [](PF_InData& in) {
                                   hand_out_hollow(in, {kAEGPUtilitySuite, 8, 7});
                                 },
                                 kDamaged},
                      RecordCase{"UpdateUiWithoutDisposeEffect", PF_Cmd_UPDATE_PARAMS_UI, keep,
                                 [](PF_InData& in) {
                                   hand_out_hollow(in, {kAEGPEffectSuite, 9, 8});
                                 },
                                 kDamaged},
                      RecordCase{"SmartRenderWithoutHandleLock", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) {
                                   hand_out_hollow(in, {kPFHandleSuite, 4, 1});
                                 },
                                 kDamaged},
                      RecordCase{"SmartRenderWithoutColourConversion", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) {
                                   hand_out_hollow(in, {kPFColorParamSuite, 1, 0});
                                 },
                                 kDamaged},
                      RecordCase{"SmartRenderWithoutIterate", PF_Cmd_SMART_RENDER, keep,
                                 [](PF_InData& in) {
                                   hand_out_hollow(in, {kPFIterate8Suite, 1, 0});
                                 },
                                 kDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// Without in_data no handled command has anything to work with; no other record is touched.
TEST_F(HostileRecordTest, EveryHandledCommandRefusesANullInData) {
  for (PF_Cmd cmd : {PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_RENDER,
                     PF_Cmd_UPDATE_PARAMS_UI, PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}) {
    SCOPED_TRACE(cmd);
    Records r(host());
    PF_OutData untouched;
    std::memset(&r.out, 0xCD, sizeof r.out);
    std::memset(&untouched, 0xCD, sizeof untouched);
    void* extra = cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&r.pre_extra)
                  : cmd == PF_Cmd_SMART_RENDER   ? static_cast<void*>(&r.render_extra)
                                                 : nullptr;

    EXPECT_EQ(plugin_module()->entry()(cmd, nullptr, &r.out, r.param_pointers.data(), &r.out_world,
                                       extra),
              PF_Err_BAD_CALLBACK_PARAM);

    EXPECT_EQ(std::memcmp(&r.out, &untouched, sizeof untouched), 0);
    EXPECT_TRUE(r.output.same_pixels(marked(8)));
  }
}

}  // namespace
}  // namespace test
}  // namespace solvane
