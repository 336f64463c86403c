// The plug-in through the embedded host against the distance transforms it cannot avoid, two
// worker threads (OpenCV's pool and the host's iteration threads alike). Every render is a
// whole frame through the entry function: smart pre-render, smart render, shading pass.
//   uhd_8bit_inside: 3840x2160 8-bit, Inside, Linear, threshold 128, no blur;
//   half_preview_8bit: the same comp previewed at 1/2, a 1920x1080 layer;
//   uhd_float_both: 3840x2160 float, Both, Linear, thresholds 128, no blur;
//   uhd_8bit_gaussian500, uhd_8bit_gaussian4096 and uhd_8bit_box4096: the first with "Blur" at
//     "Blur Size" 500 (the slider's top) and 4096 (the largest accepted), and "Blur No Scale" at
//     4096; each against uhd_8bit_inside;
//   half_preview_8bit_gaussian500: the half-resolution preview with "Blur" at 500 (a kernel of
//     501 on the 1920x1080 layer), against half_preview_8bit;
//   opencv_distance_transform: cv::distanceTransform (DIST_L2, DIST_MASK_PRECISE) on the UHD
//     mask; opencv_distance_transform_both: on the mask and on its inverse.
// The ratios after the table are medians of real times from the same run.
#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "frame.h"
#include "host_frame.h"
#include "layer_image.h"
#include "malloc_reuse.h"
#include "ratio_reporter.h"

namespace solvane::bench {
namespace {

constexpr int kThreads = 2;

const cv::Mat& uhd_mask() {
  static const cv::Mat mask = shape_mask();
  return mask;
}

const cv::Mat& hd_mask() {
  static const cv::Mat mask = reduced_mask(uhd_mask(), 2);
  return mask;
}

// Layers are made once: with interleaved repetitions every run sets up its frame anew.
const minihost::Image& uhd_layer_8() {
  static const minihost::Image layer = layer_image(uhd_mask(), 8);
  return layer;
}

const minihost::Image& uhd_layer_float() {
  static const minihost::Image layer = layer_image(uhd_mask(), 32);
  return layer;
}

const minihost::Image& hd_layer_8() {
  static const minihost::Image layer = layer_image(hd_mask(), 8);
  return layer;
}

void render_frames(benchmark::State& state, const minihost::Image& input, A_u_long downsample,
                   const EffectSettings& settings) {
  HostFrame frame(input, downsample, settings);
  // The first frame grows the heap to a frame's working images, as a host's first frame does.
  if (frame.render() != PF_Err_NONE) state.SkipWithError("the render failed");
  for (auto _ : state) {
    if (frame.render() != PF_Err_NONE) state.SkipWithError("the render failed");
    benchmark::DoNotOptimize(frame.output().row(0));
  }
}

void uhd_8bit_inside(benchmark::State& state) {
  render_frames(state, uhd_layer_8(), 1, EffectSettings{});
}

void half_preview_8bit(benchmark::State& state) {
  render_frames(state, hd_layer_8(), 2, EffectSettings{});
}

void uhd_float_both(benchmark::State& state) {
  EffectSettings both;
  both.in_out = 3;
  render_frames(state, uhd_layer_float(), 1, both);
}

EffectSettings blurred(A_long mode, A_long size) {
  EffectSettings settings;
  settings.blur_mode = mode;
  settings.blur_size = size;
  return settings;
}

constexpr A_long kBox = 2, kGaussian = 3;

void uhd_8bit_gaussian500(benchmark::State& state) {
  render_frames(state, uhd_layer_8(), 1, blurred(kGaussian, 500));
}

void uhd_8bit_gaussian4096(benchmark::State& state) {
  render_frames(state, uhd_layer_8(), 1, blurred(kGaussian, 4096));
}

void uhd_8bit_box4096(benchmark::State& state) {
  render_frames(state, uhd_layer_8(), 1, blurred(kBox, 4096));
}

void half_preview_8bit_gaussian500(benchmark::State& state) {
  render_frames(state, hd_layer_8(), 2, blurred(kGaussian, 500));
}

void opencv_distance_transform(benchmark::State& state) {
  cv::Mat dist(uhd_mask().size(), CV_32FC1);
  for (auto _ : state) {
    cv::distanceTransform(uhd_mask(), dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    benchmark::DoNotOptimize(dist.data);
  }
}

void opencv_distance_transform_both(benchmark::State& state) {
  cv::Mat outside;
  cv::bitwise_not(uhd_mask(), outside);
  cv::Mat dist(uhd_mask().size(), CV_32FC1);
  for (auto _ : state) {
    cv::distanceTransform(uhd_mask(), dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    cv::distanceTransform(outside, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    benchmark::DoNotOptimize(dist.data);
  }
}

// Milliseconds of real time, and CPU time over the whole process: every thread's work.
void timing(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(uhd_8bit_inside)->Apply(timing);
BENCHMARK(half_preview_8bit)->Apply(timing);
BENCHMARK(opencv_distance_transform)->Apply(timing);
BENCHMARK(uhd_float_both)->Apply(timing);
BENCHMARK(opencv_distance_transform_both)->Apply(timing);
BENCHMARK(uhd_8bit_gaussian500)->Apply(timing);
BENCHMARK(uhd_8bit_gaussian4096)->Apply(timing);
BENCHMARK(uhd_8bit_box4096)->Apply(timing);
BENCHMARK(half_preview_8bit_gaussian500)->Apply(timing);

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
  cv::setNumThreads(solvane::bench::kThreads);
  solvane::bench::keep_freed_heap_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  solvane::bench::RatioReporter reporter({
      {"uhd_8bit_inside", "opencv_distance_transform"},
      {"half_preview_8bit", "opencv_distance_transform"},
      {"uhd_float_both", "opencv_distance_transform_both"},
      {"uhd_8bit_gaussian500", "uhd_8bit_inside"},
      {"uhd_8bit_gaussian4096", "uhd_8bit_inside"},
      {"uhd_8bit_box4096", "uhd_8bit_inside"},
      {"half_preview_8bit_gaussian500", "half_preview_8bit"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
