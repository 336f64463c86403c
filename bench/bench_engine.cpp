// Engine benchmarks on a UHD frame with a realistic shape, two worker threads:
//   render_and_shade: the whole render of an 8-bit frame (Inside, Linear, threshold 128, no
//     blur), then the shading pass over every pixel, spread over the rows as a host would;
//   opencv_distance_transform: OpenCV's precise L2 transform alone on the frame's mask;
//   exact_distance_transform: ours alone on the same mask;
//   gaussian_direct/sideN and gaussian_spectral_ISA/sideN: the Gaussian blur of a UHD float ramp
//     with an N x N kernel by the library's direct filter in bands and through the transform on
//     the vector kernels of each instruction set this processor runs; their ratios at sides
//     around kSpectralGaussianSide are the measurement that placed the crossover;
//   box_ISA/sideN: the box blur of the same ramp by running sums, on the vector kernels of each
//     instruction set, from the crossover kExactBoxSide to the largest kernel.
// The figures that matter are the render's and our transform's times over OpenCV's, taken in one
// run; they are printed after the table (--benchmark_repetitions=N gives medians of N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "box_sums.h"
#include "distance_transform.h"
#include "frame.h"
#include "gradation.h"
#include "malloc_reuse.h"
#include "param_records.h"
#include "ramp_blur.h"
#include "ratio_reporter.h"
#include "render_oracle.h"
#include "vector_isa.h"

namespace solvane::bench {
namespace {

constexpr int kThreads = 2;

// The effect's defaults (Inside, Linear, thresholds 128, RGB, no blur) in an orange.
GradationInfo render_settings() {
  GradationInfo settings = test::effect_defaults();
  settings.gradation_color = {1.0f, 1.0f, 0.5f, 0.25f};
  return settings;
}

// The host's iteration suite calls the pixel function for every pixel, over its own threads.
class ShadingPass : public cv::ParallelLoopBody {
 public:
  explicit ShadingPass(GradationInfo& info) : info_(info) {}
  void operator()(const cv::Range& rows) const override {
    test::shade_rows(8, info_, rows.start, rows.end);
  }

 private:
  GradationInfo& info_;
};

void render_and_shade(benchmark::State& state) {
  const cv::Mat mask = shape_mask();
  Frame8 input(mask.size()), output(mask.size());
  fill_layer(mask, input);
  PF_InData in_data{};
  in_data.downsample_x = {1, 1};
  in_data.downsample_y = {1, 1};
  const auto render = [&] {
    GradationInfo info =
        test::frame_record(render_settings(), {&input.world(), &output.world(), &in_data});
    render_gradient_map(8, info);
    cv::parallel_for_(cv::Range(0, mask.rows), ShadingPass(info));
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

// The blur of a copy of the ramp (the transform's row pass overwrites its plane) into a plane, as
// the render's sink writes the blurred values into the output.
template <typename Blur>
void gaussian(benchmark::State& state, int side, Blur blur) {
  PF_InData in_data{};
  cv::Mat plane(uhd_ramp().size(), CV_32F);
  cv::Mat blurred(uhd_ramp().size(), CV_32F);
  const BlurSink into_blurred{[] {},
                              [&](cv::Point origin, const cv::Mat& block) {
                                block.copyTo(blurred(cv::Rect(origin, block.size())));
                              }};
  for (auto _ : state) {
    uhd_ramp().copyTo(plane);
    blur(&in_data, plane, cv::Size(side, side), into_blurred);
    benchmark::DoNotOptimize(blurred.data);
  }
}

void gaussian_direct(benchmark::State& state, int side) {
  gaussian(state, side, gaussian_blur_direct);
}

void gaussian_spectral(benchmark::State& state, int side, VectorIsa isa) {
  gaussian(state, side,
           [isa](PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink) {
             gaussian_blur_spectral(in_data, plane, kernel, sink, isa);
           });
}

// The box only reads its plane: no copy.
void box(benchmark::State& state, int side, VectorIsa isa) {
  PF_InData in_data{};
  cv::Mat blurred(uhd_ramp().size(), CV_32F);
  const BlurSink into_blurred{[] {},
                              [&](cv::Point origin, const cv::Mat& block) {
                                block.copyTo(blurred(cv::Rect(origin, block.size())));
                              }};
  for (auto _ : state) {
    box_blur(&in_data, uhd_ramp(), cv::Size(side, side), into_blurred, isa);
    benchmark::DoNotOptimize(blurred.data);
  }
}

// Milliseconds of real time, and CPU time over the whole process: every thread's work.
void timing(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(render_and_shade)->Apply(timing);
BENCHMARK(opencv_distance_transform)->Apply(timing);
BENCHMARK(exact_distance_transform)->Apply(timing);

// The sides around the crossover.
constexpr int kCrossoverSides[] = {21, 31, 41, 51, 61};

std::string isa_word(VectorIsa isa) {
  std::string word = isa_name(isa);
  word.erase(std::remove(word.begin(), word.end(), '-'), word.end());
  return word;
}

// The blur benchmarks, and the ratios of the transform's times to the direct filter's.
std::vector<std::pair<std::string, std::string>> register_blurs() {
  std::vector<std::pair<std::string, std::string>> ratios;
  for (const int side : kCrossoverSides) {
    const std::string at = "/side" + std::to_string(side);
    benchmark::RegisterBenchmark(("gaussian_direct" + at).c_str(), gaussian_direct, side)
        ->Apply(timing);
    for (const VectorIsa isa : kVectorIsas) {
      if (!runs_here(isa)) continue;
      const std::string name = "gaussian_spectral_" + isa_word(isa) + at;
      benchmark::RegisterBenchmark(name.c_str(), gaussian_spectral, side, isa)->Apply(timing);
      ratios.emplace_back(name, "gaussian_direct" + at);
    }
  }
  for (const int side : {kExactBoxSide, 301, 2 * kLargestBlurSize + 1}) {
    for (const VectorIsa isa : kVectorIsas) {
      if (!runs_here(isa)) continue;
      const std::string name = "box_" + isa_word(isa) + "/side" + std::to_string(side);
      benchmark::RegisterBenchmark(name.c_str(), box, side, isa)->Apply(timing);
    }
  }
  return ratios;
}

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
  cv::setNumThreads(solvane::bench::kThreads);
  solvane::bench::keep_freed_heap_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<std::pair<std::string, std::string>> ratios = {
      {"render_and_shade", "opencv_distance_transform"},
      {"exact_distance_transform", "opencv_distance_transform"}};
  for (auto& ratio : solvane::bench::register_blurs()) ratios.push_back(std::move(ratio));
  solvane::bench::RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
