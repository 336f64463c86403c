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

// Rows whose running sums advance together: each sum waits for its previous value, so one row
// alone leaves the processor idle between additions; four interleaved keep it busy.
constexpr int kRowGroup = 4;

// Row y of src extended by radius copies of its end values on either side, into padded.
void pad_row(const float* row, int n, int radius, float* padded) {
  std::fill_n(padded, radius, row[0]);
  std::copy_n(row, n, padded + radius);
  std::fill_n(padded + radius + n, radius, row[n - 1]);
}

// The window sums of kRows padded rows (each side - 1 values longer than the row), in the
// library's order of additions: the first window from its start, then the value entering added
// and the one leaving subtracted.
template <int kRows>
void running_row_sums(const float* const* padded, int n, int side, double* const* sums) {
  double sum[kRows] = {};
  for (int m = 0; m < side; ++m) {
    for (int r = 0; r < kRows; ++r) sum[r] += padded[r][m];
  }
  for (int r = 0; r < kRows; ++r) sums[r][0] = sum[r];
  for (int i = 0; i + 1 < n; ++i) {
    for (int r = 0; r < kRows; ++r) {
      sum[r] += double{padded[r][i + side]} - padded[r][i];
      sums[r][i + 1] = sum[r];
    }
  }
}

// The library adds the windows of sides 3 and 5 afresh at every position.
void short_row_sums(const float* s, int n, int side, double* sums) {
  if (side == 3) {
    for (int i = 0; i < n; ++i) sums[i] = double{s[i]} + s[i + 1] + s[i + 2];
  } else {
    for (int i = 0; i < n; ++i) {
      sums[i] = double{s[i]} + s[i + 1] + s[i + 2] + s[i + 3] + s[i + 4];
    }
  }
}

// The window sums of rows first..end of src into the same rows of sums.
void row_sums(const cv::Mat& src, int first, int end, int side, cv::Mat& sums) {
  const int n = src.cols;
  const int length = n + side - 1;
  std::vector<float> buffer(static_cast<std::size_t>(kRowGroup) * length);
  const float* padded[kRowGroup];
  double* out[kRowGroup];
  for (int y = first; y < end;) {
    const int rows = std::min(kRowGroup, end - y);
    for (int r = 0; r < rows; ++r) {
      pad_row(src.ptr<float>(y + r), n, side / 2, buffer.data() + r * length);
      padded[r] = buffer.data() + r * length;
      out[r] = sums.ptr<double>(y + r);
    }
    if (side == 3 || side == 5) {
      for (int r = 0; r < rows; ++r) short_row_sums(padded[r], n, side, out[r]);
    } else if (rows == kRowGroup) {
      running_row_sums<kRowGroup>(padded, n, side, out);
    } else {
      for (int r = 0; r < rows; ++r) running_row_sums<1>(padded + r, n, side, out + r);
    }
    y += rows;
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
  for_row_bands(src.rows,
                [&](int first, int end) { row_sums(src, first, end, kernel.width, sums); });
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
