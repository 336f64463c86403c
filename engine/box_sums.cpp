#include "box_sums.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "host_image.h"
#include "row_bands.h"

namespace solvane {

namespace {

// Columns summed together down the image: wide enough for vector instructions, narrow enough
// for the running sums to stay in the first-level cache.
constexpr int kColumnStrip = 256;

// The window sums of one row, in the library's order of additions over the row extended by the
// kernel's radius on either side (padded, side - 1 values longer than the row): sides 3 and 5 add
// each window afresh, wider ones start from the first window and then add the value entering and
// subtract the one leaving.
void row_sums(const float* row, int n, int side, std::vector<float>& padded, double* sums) {
  const int radius = side / 2;
  padded.resize(n + side - 1);
  std::fill_n(padded.begin(), radius, row[0]);
  std::copy_n(row, n, padded.begin() + radius);
  std::fill_n(padded.begin() + radius + n, radius, row[n - 1]);
  const float* s = padded.data();
  if (side == 3) {
    for (int i = 0; i < n; ++i) sums[i] = double{s[i]} + s[i + 1] + s[i + 2];
    return;
  }
  if (side == 5) {
    for (int i = 0; i < n; ++i) {
      sums[i] = double{s[i]} + s[i + 1] + s[i + 2] + s[i + 3] + s[i + 4];
    }
    return;
  }
  double sum = 0.0;
  for (int m = 0; m < side; ++m) sum += s[m];
  sums[0] = sum;
  for (int i = 0; i + 1 < n; ++i) {
    sum += double{s[i + side]} - s[i];
    sums[i + 1] = sum;
  }
}

// Running sums of the row sums down the columns first..end, scaled to the mean.
void column_means(const cv::Mat& sums, int side, double scale, int first, int end, cv::Mat dst) {
  const int rows = sums.rows;
  const int radius = side / 2;
  const int width = end - first;
  auto sum_row = [&](int m) {
    return sums.ptr<double>(std::clamp(m - radius, 0, rows - 1)) + first;
  };
  double running[kColumnStrip] = {};
  for (int m = 0; m + 1 < side; ++m) {
    const double* entering = sum_row(m);
    for (int x = 0; x < width; ++x) running[x] += entering[x];
  }
  for (int y = 0; y < rows; ++y) {
    const double* entering = sum_row(y + side - 1);
    const double* leaving = sum_row(y);
    float* mean = dst.ptr<float>(y) + first;
    for (int x = 0; x < width; ++x) {
      const double s = running[x] + entering[x];
      mean[x] = static_cast<float>(s * scale);
      running[x] = s - leaving[x];
    }
  }
}

}  // namespace

void box_blur(PF_InData* in_data, const cv::Mat& src, const cv::Mat& dst, cv::Size kernel) {
  CV_Assert(src.type() == CV_32FC1 && dst.type() == CV_32FC1 && src.size() == dst.size() &&
            kernel.width % 2 == 1 && kernel.height % 2 == 1);
  // A double per pixel, held as a float plane of two channels: working images have no double
  // depth.
  HostImage holder(in_data);
  create_or_raise(holder, src.size(), DEPTH_32F, 2);
  const cv::Mat pairs = holder.mat();
  CV_Assert(reinterpret_cast<std::uintptr_t>(pairs.data) % alignof(double) == 0 &&
            pairs.step % sizeof(double) == 0);
  cv::Mat sums(pairs.rows, pairs.cols, CV_64FC1, pairs.data, pairs.step);
  for_row_bands(src.rows, [&](int first, int end) {
    std::vector<float> padded;
    for (int y = first; y < end; ++y) {
      row_sums(src.ptr<float>(y), src.cols, kernel.width, padded, sums.ptr<double>(y));
    }
  });
  // The library's scale: one over the window's area, in double precision.
  const double scale = 1.0 / (kernel.width * kernel.height);
  const int strips = (src.cols + kColumnStrip - 1) / kColumnStrip;
  cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
    for (int s = range.start; s < range.end; ++s) {
      column_means(sums, kernel.height, scale, s * kColumnStrip,
                   std::min(src.cols, (s + 1) * kColumnStrip), dst);
    }
  });
}

}  // namespace solvane
