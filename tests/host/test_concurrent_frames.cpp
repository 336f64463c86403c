// Frames rendered at once from several threads on one loaded module, as a host's multi-frame
// rendering does, give exactly the serial results: through one shared host object, and through
// one host object per thread with parameters of its own. Every thread renders all three depths,
// at full and at half resolution.
#include <memory>
#include <thread>
#include <vector>

#include "param_table.h"
#include "plugin_test.h"
#include "test_layers.h"

namespace solvane {
namespace test {
namespace {

using minihost::Host;
using minihost::Image;

constexpr int kThreads = 3;
constexpr int kFramesPerThread = 3;

// Settings of one host: variant 0 is the shared host's; the others differ in every stage.
struct Settings {
  A_long in_out, inside, outside, render_mode, interpolation, blur_mode, blur_size;
};
constexpr Settings kSettings[kThreads] = {
    {IN_OUT_BOTH, 12, 20, RENDER_MODE_RGB, INTERP_LINEAR, BLUR_BLUR, 3},
    {IN_OUT_INSIDE, 7, 0, RENDER_MODE_LAYER, INTERP_SPHERE, BLUR_NO_SCALE, 5},
    {IN_OUT_OUTSIDE, 0, 9, RENDER_MODE_RGB, INTERP_POWER, BLUR_NONE, 0},
};

std::unique_ptr<Host> effect_host(int variant) {
  const Settings& s = kSettings[variant];
  auto host = std::make_unique<Host>(plugin_module());
  EXPECT_EQ(host->global_setup(), PF_Err_NONE);
  EXPECT_EQ(host->params_setup(), PF_Err_NONE);
  host->set_int(PARAM_IN_OUT, s.in_out);
  host->set_int(PARAM_INSIDE_THRESHOLD, s.inside);
  host->set_int(PARAM_OUTSIDE_THRESHOLD, s.outside);
  host->set_int(PARAM_RENDER_MODE, s.render_mode);
  host->set_int(PARAM_INTERPOLATION_MODE, s.interpolation);
  host->set_float(PARAM_POWER, 2.5);
  host->set_int(PARAM_BLUR_MODE, s.blur_mode);
  host->set_int(PARAM_BLUR_SIZE, s.blur_size);
  return host;
}

// Every other frame at half resolution.
minihost::RenderOptions frame_options(std::size_t frame) {
  minihost::RenderOptions options;
  options.downsample_x = {1, frame % 2 ? 2u : 1u};
  options.downsample_y = options.downsample_x;
  return options;
}

class ConcurrentFramesTest : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentFramesTest, EqualTheSerialResults) {
  const bool shared = GetParam();
  std::vector<Image> inputs;
  for (int frame = 0; frame < kThreads * kFramesPerThread; ++frame) {
    const A_long depths[] = {8, 16, 32};
    inputs.push_back(make_layer(depths[frame % 3], 120, 80, frame));
  }
  std::vector<std::unique_ptr<Host>> hosts;
  for (int h = 0; h < (shared ? 1 : kThreads); ++h) hosts.push_back(effect_host(h));
  auto host_of_frame = [&](std::size_t frame) -> Host& {
    return *hosts[shared ? 0 : frame / kFramesPerThread];
  };
  std::vector<Image> serial;
  for (std::size_t frame = 0; frame < inputs.size(); ++frame) {
    const minihost::RenderResult result =
        host_of_frame(frame).render(inputs[frame], frame_options(frame));
    ASSERT_EQ(result.err, PF_Err_NONE);
    serial.push_back(result.output);
  }

  std::vector<minihost::RenderResult> results(inputs.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    Host& host = *hosts[shared ? 0 : t];
    threads.emplace_back([&, t] {
      for (int f = 0; f < kFramesPerThread; ++f) {
        const std::size_t frame = t * kFramesPerThread + f;
        results[frame] = host.render(inputs[frame], frame_options(frame));
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (std::size_t frame = 0; frame < inputs.size(); ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(results[frame].err, PF_Err_NONE);
    EXPECT_TRUE(results[frame].output.same_pixels(serial[frame]));
    EXPECT_TRUE(results[frame].render_report.balance.balanced())
        << results[frame].render_report.balance.describe();
  }
  for (const auto& host : hosts) {
    EXPECT_TRUE(host->balance().balanced()) << host->balance().describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConcurrentFramesTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "OneSharedHost" : "OneHostPerThread";
                         });

}  // namespace
}  // namespace test
}  // namespace solvane
