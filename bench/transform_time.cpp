// solvane_bench_transform [RUNS]: the milliseconds of OpenCV's precise distance transform of the
// benchmarks' UHD mask on two threads, the median of RUNS (default 3) after one untimed run, with
// freed heap memory kept as in solvane_bench_host. The baseline of bench/cli_frames, run between
// the command's runs so that both meet the same load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "frame.h"
#include "malloc_reuse.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  cv::setNumThreads(2);
  solvane::bench::keep_freed_heap_memory();
  const cv::Mat mask = solvane::bench::shape_mask();
  cv::Mat dist(mask.size(), CV_32FC1);
  std::vector<double> ms;
  for (int i = 0; i <= runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    cv::distanceTransform(mask, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    const auto stop = std::chrono::steady_clock::now();
    if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  std::printf("%.2f\n", ms[ms.size() / 2]);
  return 0;
}
