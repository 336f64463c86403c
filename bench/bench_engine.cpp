// Engine benchmarks on a UHD frame with a realistic shape, two worker threads:
//   render_and_shade: the whole render of an 8-bit frame (Inside, Linear, threshold 128, no
//     blur), then the shading pass over every pixel, spread over the rows as a host would;
//   opencv_distance_transform: OpenCV's precise L2 transform alone on the frame's mask;
//   exact_distance_transform: ours alone on the same mask;
//   gaussian_direct/sideN and gaussian_spectral/sideN: the Gaussian blur of a UHD float ramp with
//     an N x N kernel by the library's direct filter in bands and through the transform; their
//     ratio at sides around kSpectralGaussianSide is the measurement that placed the crossover.
// The figures that matter are the render's and our transform's times over OpenCV's, taken in one
// run; they are printed after the table (--benchmark_repetitions=N gives medians of N).
#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "distance_transform.h"
#include "frame.h"
#include "gradation.h"
#include "malloc_reuse.h"
#include "ramp_blur.h"
#include "ratio_reporter.h"

namespace solvane::bench {
namespace {

constexpr int kThreads = 2;

GradationInfo render_settings(Frame8& input, Frame8& output, PF_InData& in_data) {
  GradationInfo info;
  info.input = &input.world();
  info.output = &output.world();
  info.in_data = &in_data;
  info.in_out = IN_OUT_INSIDE;
  info.gradation_color = {1.0f, 1.0f, 0.5f, 0.25f};
  info.inside_threshold = 128;
  info.outside_threshold = 128;
  info.render_mode = RENDER_MODE_RGB;
  info.interpolation = INTERP_LINEAR;
  info.power = 1.0f;
  info.blur_mode = BLUR_NONE;
  return info;
}

// The host's iteration suite calls the pixel function for every pixel, over its own threads.
class ShadingPass : public cv::ParallelLoopBody {
 public:
  ShadingPass(GradationInfo& info, Frame8& input, Frame8& output)
      : info_(info), input_(input), output_(output) {}
  void operator()(const cv::Range& rows) const override {
    const A_long width = output_.world().width;
    for (int y = rows.start; y < rows.end; ++y) {
      PF_Pixel* in = input_.row(y);
      PF_Pixel* out = output_.row(y);
      for (A_long x = 0; x < width; ++x) shade_pixel_8(&info_, x, y, in + x, out + x);
    }
  }

 private:
  GradationInfo& info_;
  Frame8& input_;
  Frame8& output_;
};

void render_and_shade(benchmark::State& state) {
  const cv::Mat mask = shape_mask();
  Frame8 input(mask.size()), output(mask.size());
  fill_layer(mask, input);
  PF_InData in_data{};
  in_data.downsample_x = {1, 1};
  in_data.downsample_y = {1, 1};
  const auto render = [&] {
    GradationInfo info = render_settings(input, output, in_data);
    render_gradient_map(8, info);
    cv::parallel_for_(cv::Range(0, mask.rows), ShadingPass(info, input, output));
  };
  // The first frame pays for growing the heap to a frame's working images; the host's memory is
  // warm after its first frame too.
  render();
  for (auto _ : state) {
    render();
    benchmark::DoNotOptimize(output.row(0));
  }
}

void opencv_distance_transform(benchmark::State& state) {
  const cv::Mat mask = shape_mask();
  cv::Mat dist(mask.size(), CV_32FC1);
  for (auto _ : state) {
    cv::distanceTransform(mask, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    benchmark::DoNotOptimize(dist.data);
  }
}

void exact_distance_transform(benchmark::State& state) {
  const cv::Mat mask = shape_mask();
  cv::Mat dist(mask.size(), CV_32FC1);
  for (auto _ : state) {
    solvane::exact_distance_transform(mask, dist);
    benchmark::DoNotOptimize(dist.data);
  }
}

// A ramp of the UHD frame: the mask's coverage, softened so that the blur has edges and slopes.
const cv::Mat& uhd_ramp() {
  static const cv::Mat ramp = [] {
    cv::Mat plane;
    shape_mask().convertTo(plane, CV_32F, 1.0 / 255.0);
    cv::blur(plane, plane, cv::Size(65, 65));
    return plane;
  }();
  return ramp;
}

template <typename Blur>
void gaussian(benchmark::State& state, int side, Blur blur) {
  cv::Mat blurred(uhd_ramp().size(), CV_32F);
  for (auto _ : state) {
    blur(uhd_ramp(), blurred, cv::Size(side, side));
    benchmark::DoNotOptimize(blurred.data);
  }
}

void gaussian_direct(benchmark::State& state, int side) {
  gaussian(state, side, gaussian_blur_direct);
}

void gaussian_spectral(benchmark::State& state, int side) {
  gaussian(state, side, gaussian_blur_spectral);
}

// Milliseconds of real time, and CPU time over the whole process: every thread's work.
void timing(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(render_and_shade)->Apply(timing);
BENCHMARK(opencv_distance_transform)->Apply(timing);
BENCHMARK(exact_distance_transform)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_direct, side81, 81)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_spectral, side81, 81)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_direct, side101, 101)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_spectral, side101, 101)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_direct, side111, 111)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_spectral, side111, 111)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_direct, side121, 121)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_spectral, side121, 121)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_direct, side141, 141)->Apply(timing);
BENCHMARK_CAPTURE(gaussian_spectral, side141, 141)->Apply(timing);

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
  cv::setNumThreads(solvane::bench::kThreads);
  solvane::bench::keep_freed_heap_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  solvane::bench::RatioReporter reporter(
      {{"render_and_shade", "opencv_distance_transform"},
       {"exact_distance_transform", "opencv_distance_transform"},
       {"gaussian_spectral/side81", "gaussian_direct/side81"},
       {"gaussian_spectral/side101", "gaussian_direct/side101"},
       {"gaussian_spectral/side111", "gaussian_direct/side111"},
       {"gaussian_spectral/side121", "gaussian_direct/side121"},
       {"gaussian_spectral/side141", "gaussian_direct/side141"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
