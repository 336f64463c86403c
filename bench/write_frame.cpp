// solvane_bench_frame OUTPUT.png [FACTOR]: writes the benchmarks' UHD frame as an 8-bit RGBA file,
// the input of the whole-process comparisons (bench/cli_vs_gegl, bench/cli_frames,
// bench/cli_blurs); with FACTOR (2, 3, ...) the layer of its preview at 1/FACTOR.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "frame.h"
#include "image_file.h"

int main(int argc, char** argv) {
  const int factor = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || factor < 1) {
    std::fprintf(stderr, "usage: solvane_bench_frame OUTPUT.png [FACTOR]\n");
    return 2;
  }
  const cv::Mat mask = solvane::bench::reduced_mask(solvane::bench::shape_mask(), factor);
  solvane::bench::Frame8 layer(mask.size());
  solvane::bench::fill_layer(mask, layer);
  // Host pixels are alpha, red, green, blue; the file is blue, green, red, alpha.
  cv::Mat file(mask.size(), CV_8UC4);
  for (int y = 0; y < mask.rows; ++y) {
    const PF_Pixel* p = layer.row(y);
    cv::Vec4b* f = file.ptr<cv::Vec4b>(y);
    for (int x = 0; x < mask.cols; ++x) f[x] = {p[x].blue, p[x].green, p[x].red, p[x].alpha};
  }
  try {
    solvane::imageio::write_image(argv[1], file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solvane_bench_frame: %s\n", e.what());
    return 1;
  }
  return 0;
}
