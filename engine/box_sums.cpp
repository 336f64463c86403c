#include "box_sums.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "host_image.h"
#include "line_filter.h"
#include "worker_scratch.h"

namespace solvane {

namespace {

// Columns summed together down the image: wide enough for vector instructions, narrow enough
// for the running sums to stay in the first-level cache.
constexpr int kColumnStrip = 256;

// Rows whose running sums advance together: each sum waits for its previous value, so one row
// alone leaves the processor idle between additions; four interleaved keep it busy.
constexpr int kRowGroup = 4;

// Rows of the blurred plane handed to the sink at once, and rows the column sums of the
// library's order advance between two steps of row sums.
constexpr int kBlockRows = 32;

int groups(int rows, int per_group) {
  return (rows + per_group - 1) / per_group;
}

// The library's order of additions, below kExactBoxSide.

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

// The row sums the column sums still need, by source row: row y in ring row y % ring rows, and
// the column sums' running values in the row after them.
struct SumRing {
  double* data;
  std::ptrdiff_t step;  // doubles from one row to the next
  int slots;            // rows of row sums
  double* sums(int y) const { return data + std::ptrdiff_t(y % slots) * step; }
  double* running() const { return data + std::ptrdiff_t(slots) * step; }
};

// The window sums of kRowGroup rows of src from first on (fewer at the end), into the ring.
void row_sums(const cv::Mat& src, int first, int side, const SumRing& ring, float* buffer) {
  const int n = src.cols;
  const int length = n + side - 1;
  const int rows = std::min(kRowGroup, src.rows - first);
  const float* padded[kRowGroup];
  double* out[kRowGroup];
  for (int r = 0; r < rows; ++r) {
    pad_row(src.ptr<float>(first + r), n, side / 2, buffer + r * length);
    padded[r] = buffer + r * length;
    out[r] = ring.sums(first + r);
  }
  if (side == 3 || side == 5) {
    for (int r = 0; r < rows; ++r) short_row_sums(padded[r], n, side, out[r]);
  } else if (rows == kRowGroup) {
    running_row_sums<kRowGroup>(padded, n, side, out);
  } else {
    for (int r = 0; r < rows; ++r) running_row_sums<1>(padded + r, n, side, out + r);
  }
}

// Output rows first..end of the columns [x0, x1): running sums of the row sums down the columns,
// scaled to the mean, into out (rows of x1 - x0 values). The running sums start from the first
// side - 1 rows of the extended column with row 0 and carry over to the next rows.
void column_means(const SumRing& ring, int rows, int side, double scale, int x0, int x1, int first,
                  int end, float* out) {
  const int radius = side / 2;
  const int width = x1 - x0;
  auto sum_row = [&](int m) { return ring.sums(std::clamp(m - radius, 0, rows - 1)) + x0; };
  double* running = ring.running() + x0;
  if (first == 0) {
    std::fill_n(running, width, 0.0);
    for (int m = 0; m + 1 < side; ++m) {
      const double* entering = sum_row(m);
      for (int x = 0; x < width; ++x) running[x] += entering[x];
    }
  }
  for (int y = first; y < end; ++y) {
    const double* entering = sum_row(y + side - 1);
    const double* leaving = sum_row(y);
    float* mean = out + std::ptrdiff_t(y - first) * width;
    for (int x = 0; x < width; ++x) {
      const double s = running[x] + entering[x];
      mean[x] = static_cast<float>(s * scale);
      running[x] = s - leaving[x];
    }
  }
}

// Blocks of kBlockRows output rows, each first the row sums it adds to the ring, then its
// column sums strip by strip.
void exact_box(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink) {
  const int rows = plane.rows;
  const int radius = kernel.height / 2;
  // A block's output rows need the row sums of its rows and radius rows on either side.
  const int ring_rows = std::min(rows, kBlockRows + 2 * radius);
  // A double per value, held as a float image of two channels: working images have no double
  // depth.
  HostImage ring_image(in_data);
  create_or_raise(ring_image, cv::Size(plane.cols, ring_rows + 1), DEPTH_32F, 2);
  const cv::Mat pairs = ring_image.mat();
  CV_Assert(reinterpret_cast<std::uintptr_t>(pairs.data) % alignof(double) == 0 &&
            pairs.step % sizeof(double) == 0);
  const SumRing ring{reinterpret_cast<double*>(pairs.data),
                     static_cast<std::ptrdiff_t>(pairs.step / sizeof(double)), ring_rows};
  const std::size_t padded_bytes =
      std::size_t(kRowGroup) * (plane.cols + kernel.width - 1) * sizeof(float);
  const std::size_t block_bytes = std::size_t(kBlockRows) * kColumnStrip * sizeof(float);
  const WorkerScratch scratch(in_data, pass_workers(), std::max(padded_bytes, block_bytes));
  sink.ready();
  // The library's scale: one over the window's area, in double precision.
  const double scale = 1.0 / (kernel.width * kernel.height);
  const int strips = groups(plane.cols, kColumnStrip);
  int summed = 0;
  for (int first = 0; first < rows; first += kBlockRows) {
    const int end = std::min(rows, first + kBlockRows);
    const int needed = std::min(rows, end + radius);
    for_each_item(groups(needed - summed, kRowGroup), scratch, [&](int group, void* memory) {
      const int y = summed + group * kRowGroup;
      row_sums(plane.rowRange(0, needed), y, kernel.width, ring, static_cast<float*>(memory));
    });
    summed = needed;
    for_each_item(strips, scratch, [&](int strip, void* memory) {
      const int x0 = strip * kColumnStrip;
      const int x1 = std::min(plane.cols, x0 + kColumnStrip);
      float* out = static_cast<float*>(memory);
      column_means(ring, rows, kernel.height, scale, x0, x1, first, end, out);
      sink.block(cv::Point(x0, first), cv::Mat(end - first, x1 - x0, CV_32F, out));
    });
  }
}

// From kExactBoxSide on, a band of rows at a time: the running sums down the columns give the
// band's column means (each column's sum carried to the next band), then the running sums along
// the band's rows take them to the sink. The plane is only read, and nothing frame-sized is
// written but the output. Two bands of column means, so that the column pass of one band and the
// row pass of the band before share a parallel loop: one loop a band.
class BandedBox {
 public:
  BandedBox(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, VectorIsa isa)
      : plane_(plane), means_(in_data), sums_(in_data) {
    if (kernel.height > 1) columns_.emplace(LineFilter::window(kernel.height, plane.rows, isa));
    if (kernel.width > 1) rows_.emplace(LineFilter::window(kernel.width, plane.cols, isa));
    band_rows_ = std::min(plane.rows, kBandRows);
    bands_ = groups(plane.rows, band_rows_);
    if (columns_) {
      create_or_raise(means_, cv::Size(plane.cols, 2 * band_rows_), DEPTH_32F, 1);
      // A double per column, rounded up to whole vectors, as a float image of two channels:
      // working images have no double depth.
      create_or_raise(sums_, cv::Size((plane.cols + 7) / 8 * 8, 1), DEPTH_32F, 2);
      CV_Assert(reinterpret_cast<std::uintptr_t>(sums_.mat().data) % alignof(double) == 0);
    }
  }

  std::size_t scratch_bytes() const { return rows_ ? rows_->scratch_bytes() : 0; }

  void run(const WorkerScratch& scratch, const BlockSink& sink) const {
    const int strips = columns_ ? groups(plane_.cols, line_kernels::kMaxBandColumns) : 0;
    const int per_batch = rows_ ? rows_->lines_per_batch() : band_rows_;
    for (int band = 0; band <= bands_; ++band) {
      const int column_items = band < bands_ ? strips : 0;
      const int row_items = band > 0 ? groups(band_range(band - 1).size(), per_batch) : 0;
      for_each_item(column_items + row_items, scratch, [&](int item, void* memory) {
        if (item < column_items) return column_strip(band, item);
        const cv::Range rows = band_range(band - 1);
        const int first = rows.start + (item - column_items) * per_batch;
        row_batch(band - 1, cv::Range(first, std::min(rows.end, first + per_batch)), memory, sink);
      });
    }
  }

 private:
  // Rows of a band: a few batches of rows, so that a band's column means are still in the
  // second-level cache when its rows are filtered.
  static constexpr int kBandRows = 32;

  cv::Range band_range(int band) const {
    return cv::Range(band * band_rows_, std::min(plane_.rows, (band + 1) * band_rows_));
  }

  // The column means of a band's rows, or the plane's own rows where no column is filtered.
  cv::Mat band_means(int band) const {
    const cv::Range rows = band_range(band);
    if (!columns_) return plane_.rowRange(rows);
    return means_.mat().rowRange(band % 2 * band_rows_, band % 2 * band_rows_ + rows.size());
  }

  void column_strip(int band, int strip) const {
    constexpr int kStrip = line_kernels::kMaxBandColumns;
    const cv::Range columns(strip * kStrip, std::min(plane_.cols, (strip + 1) * kStrip));
    double* sums = reinterpret_cast<double*>(sums_.mat().data) + columns.start;
    columns_->filter_column_band(plane_, columns, band_range(band), sums,
                                 band_means(band).colRange(columns));
  }

  void row_batch(int band, cv::Range rows, void* memory, const BlockSink& sink) const {
    const cv::Mat means = band_means(band).rowRange(rows - band_range(band).start);
    const cv::Point origin(0, rows.start);
    if (rows_) {
      rows_->filter_row_batch(means, memory, origin, sink);
    } else {
      sink(origin, means);
    }
  }

  cv::Mat plane_;
  std::optional<LineFilter> columns_;
  std::optional<LineFilter> rows_;
  int band_rows_;
  int bands_;
  HostImage means_;
  HostImage sums_;
};

void free_order_box(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink,
                    VectorIsa isa) {
  const BandedBox box(in_data, plane, kernel, isa);
  const WorkerScratch scratch(in_data, pass_workers(), box.scratch_bytes());
  sink.ready();
  box.run(scratch, sink.block);
}

}  // namespace

void box_blur(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, const BlurSink& sink,
              VectorIsa isa) {
  CV_Assert(plane.type() == CV_32FC1 && kernel.width % 2 == 1 && kernel.height % 2 == 1);
  if (std::max(kernel.width, kernel.height) < kExactBoxSide) {
    exact_box(in_data, plane, kernel, sink);
  } else {
    free_order_box(in_data, plane, kernel, sink, isa);
  }
}

}  // namespace solvane
