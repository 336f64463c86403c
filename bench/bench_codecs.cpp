// The image-file layer's reading and writing against OpenCV's codecs, on the benchmarks' UHD
// frame: a 3840x2160 RGBA PNG (8-bit), TIFF (16-bit) and OpenEXR (float). Both decoders read the
// same file, written by the layer's writer; each encoder writes with its own settings (OpenCV's
// defaults: PNG zlib level 1, TIFF LZW with predictor, OpenEXR Zip). The ratios after the table
// are the layer's times over OpenCV's, from the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>

#include "frame.h"
#include "image_file.h"
#include "ratio_reporter.h"

namespace solvane::bench {
namespace {

namespace fs = std::filesystem;

struct Format {
  const char* name;
  const char* extension;
  int depth;
  double scale;  // 8-bit value to the format's value
};

const Format kFormats[] = {{"png8", ".png", CV_8U, 1.0},
                           {"tiff16", ".tif", CV_16U, 257.0},
                           {"exr32", ".exr", CV_32F, 1.0 / 255.0}};

fs::path work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("solvane_bench_codecs_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The frame as a file image (blue, green, red, alpha) of the format's depth.
const cv::Mat& frame_image(const Format& format) {
  static std::map<std::string, cv::Mat> images;
  cv::Mat& image = images[format.name];
  if (image.empty()) {
    const cv::Mat mask = shape_mask();
    Frame8 layer(mask.size());
    fill_layer(mask, layer);
    cv::Mat bgra8(mask.size(), CV_8UC4);
    for (int y = 0; y < mask.rows; ++y) {
      const PF_Pixel* p = layer.row(y);
      auto* f = bgra8.ptr<cv::Vec4b>(y);
      for (int x = 0; x < mask.cols; ++x) f[x] = {p[x].blue, p[x].green, p[x].red, p[x].alpha};
    }
    bgra8.convertTo(image, format.depth, format.scale);
  }
  return image;
}

// The file both decoders read.
std::string input_file(const Format& format) {
  const std::string path =
      (work_dir() / (std::string("in_") + format.name + format.extension)).string();
  if (!fs::exists(path)) imageio::write_image(path, frame_image(format));
  return path;
}

void decode_solvane(benchmark::State& state, const Format& format) {
  const std::string path = input_file(format);
  for (auto _ : state) benchmark::DoNotOptimize(imageio::read_image(path).data);
}

void decode_opencv(benchmark::State& state, const Format& format) {
  const std::string path = input_file(format);
  for (auto _ : state) benchmark::DoNotOptimize(cv::imread(path, cv::IMREAD_UNCHANGED).data);
}

void encode_solvane(benchmark::State& state, const Format& format) {
  const cv::Mat& image = frame_image(format);
  const std::string path = (work_dir() / (std::string("solvane") + format.extension)).string();
  for (auto _ : state) imageio::write_image(path, image);
}

void encode_opencv(benchmark::State& state, const Format& format) {
  const cv::Mat& image = frame_image(format);
  const std::string path = (work_dir() / (std::string("opencv") + format.extension)).string();
  std::vector<int> options;
  if (format.depth == CV_32F) options = {cv::IMWRITE_EXR_TYPE, cv::IMWRITE_EXR_TYPE_FLOAT};
  for (auto _ : state)
    if (!cv::imwrite(path, image, options)) state.SkipWithError("OpenCV cannot write");
}

void register_all() {
  for (const Format& format : kFormats) {
    const std::string name = format.name;
    for (auto [step, run] :
         {std::pair{"decode_solvane", decode_solvane}, std::pair{"decode_opencv", decode_opencv},
          std::pair{"encode_solvane", encode_solvane}, std::pair{"encode_opencv", encode_opencv}})
      benchmark::RegisterBenchmark((name + "_" + step).c_str(), run, format)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
  }
}

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
  // OpenCV reads this once, when its codecs are first used.
  ::setenv("OPENCV_IO_ENABLE_OPENEXR", "1", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  solvane::bench::register_all();
  std::vector<std::pair<std::string, std::string>> ratios;
  for (const auto& format : solvane::bench::kFormats)
    for (const char* step : {"decode", "encode"})
      ratios.push_back({std::string(format.name) + "_" + step + "_solvane",
                        std::string(format.name) + "_" + step + "_opencv"});
  solvane::bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(solvane::bench::work_dir());
  return 0;
}
