// Previews through the plug-in: a 3840x2160 8-bit comp rendered at full resolution and as 1/2,
// 1/3, 1/4, 1/8 and 1/16 previews (the layer at the preview's size, the host's downsample
// factors 1/n), Both with both thresholds 128 and Inside with 128, Linear, no blur, two worker
// threads. A preview should cost about what its pixels cost; the ratios after the table give
// each preview's time as a share of the full-resolution render of the same side, medians of
// real times from the same run.
//
//   solvane_bench_preview [--baseline_module=PATH] [benchmark flags]
//
// With --baseline_module (another build's Solvane.so) every render also runs on that module,
// interleaved with this build's, and the ratios of this build to it follow: before and after
// from one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <string>
#include <utility>
#include <vector>

#include "frame.h"
#include "host_frame.h"
#include "layer_image.h"
#include "malloc_reuse.h"
#include "ratio_reporter.h"

namespace solvane::bench {
namespace {

constexpr int kThreads = 2;
constexpr int kPreviews[] = {1, 2, 3, 4, 8, 16};
constexpr char kBaselineFlag[] = "--baseline_module=";

// The comp's layer at 1/n of its size, made once per preview.
const minihost::Image& layer(int n) {
  static const cv::Mat comp = shape_mask();
  static std::map<int, minihost::Image> layers;
  auto found = layers.find(n);
  if (found == layers.end()) {
    found = layers.emplace(n, layer_image(n == 1 ? comp : reduced_mask(comp, n), 8)).first;
  }
  return found->second;
}

struct Side {
  const char* name;
  A_long in_out;
};
constexpr Side kSides[] = {{"both", 3}, {"inside", 1}};

std::string benchmark_name(const std::string& build, const Side& side, int n) {
  return build + "_" + side.name + "_1_" + std::to_string(n);
}

void render_preview(benchmark::State& state, std::shared_ptr<minihost::Module> module,
                    A_long in_out, int n) {
  EffectSettings settings;
  settings.in_out = in_out;
  HostFrame frame(layer(n), static_cast<A_u_long>(n), settings, std::move(module));
  // The first frame grows the heap to a frame's working images, as a host's first frame does.
  if (frame.render() != PF_Err_NONE) state.SkipWithError("the render failed");
  for (auto _ : state) {
    if (frame.render() != PF_Err_NONE) state.SkipWithError("the render failed");
    benchmark::DoNotOptimize(frame.output().row(0));
  }
}

// Registers every render of one module as build_side_1_n; returns the ratios to report.
std::vector<std::pair<std::string, std::string>> register_build(
    const std::string& build, const std::shared_ptr<minihost::Module>& module) {
  std::vector<std::pair<std::string, std::string>> ratios;
  for (const Side& side : kSides) {
    for (const int n : kPreviews) {
      const std::string name = benchmark_name(build, side, n);
      benchmark::RegisterBenchmark(name.c_str(), render_preview, module, side.in_out, n)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
      if (n != 1) ratios.emplace_back(name, benchmark_name(build, side, 1));
    }
  }
  return ratios;
}

// The baseline module's path, taken out of the arguments; empty without one.
std::string take_baseline(int& argc, char** argv) {
  std::string path;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kBaselineFlag, sizeof kBaselineFlag - 1) == 0) {
      path = argv[i] + sizeof kBaselineFlag - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return path;
}

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
  using namespace solvane::bench;
  cv::setNumThreads(kThreads);
  keep_freed_heap_memory();
  const std::string baseline = take_baseline(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<std::pair<std::string, std::string>> ratios = register_build("this", plugin_module());
  if (!baseline.empty()) {
    const auto before = register_build("baseline", solvane::minihost::Module::load(baseline));
    ratios.insert(ratios.end(), before.begin(), before.end());
    for (const Side& side : kSides) {
      for (const int n : kPreviews) {
        ratios.emplace_back(benchmark_name("this", side, n), benchmark_name("baseline", side, n));
      }
    }
  }
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
