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

// From kExactBoxSide on, a band of rows at a time: the running sums down the columns advance
// through the band strip by strip, keeping the sums before each batch of rows; then each batch's
// column means are made from them and filtered along the rows at once, in the vector registers
// and the worker's scratch, into the sink. The plane is only read, and nothing frame-sized is
// written but the output. The sums of one band and the batches of the band before share a
// parallel loop (the kept sums of two bands): one loop a band.
class BandedBox {
 public:
  BandedBox(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel, VectorIsa isa)
      : plane_(plane), sums_(in_data) {
    if (kernel.height > 1) columns_.emplace(LineFilter::window(kernel.height, plane.rows, isa));
    if (kernel.width > 1) rows_.emplace(LineFilter::window(kernel.width, plane.cols, isa));
    if (!columns_) return;
    per_batch_ = columns_->lines_per_batch();
    band_rows_ = std::min(plane.rows, kBandRows);
    batches_per_band_ = groups(band_rows_, per_batch_);
    // The running sums, then the kept sums of two bands: a double per column, rounded up to
    // whole vectors, as a float image of two channels (working images have no double depth).
    create_or_raise(sums_, cv::Size((plane.cols + 7) / 8 * 8, 1 + 2 * batches_per_band_), DEPTH_32F,
                    2);
    const cv::Mat sums = sums_.mat();
    CV_Assert(reinterpret_cast<std::uintptr_t>(sums.data) % alignof(double) == 0 &&
              sums.step % sizeof(double) == 0);
    sums_data_ = reinterpret_cast<double*>(sums.data);
    sums_step_ = static_cast<std::ptrdiff_t>(sums.step / sizeof(double));
  }

  std::size_t scratch_bytes() const {
    if (rows_) return rows_->scratch_bytes();
    return std::size_t(per_batch_) * plane_.cols * sizeof(float);
  }

  void run(const WorkerScratch& scratch, const BlockSink& sink) const {
    if (!columns_) return rows_->filter_rows(plane_, scratch, sink);
    const int bands = groups(plane_.rows, band_rows_);
    const int strips = groups(plane_.cols, line_kernels::kMaxBandColumns);
    for (int band = 0; band <= bands; ++band) {
      const int sweeps = band < bands ? strips : 0;
      const int batches = band > 0 ? groups(band_range(band - 1).size(), per_batch_) : 0;
      for_each_item(sweeps + batches, scratch, [&](int item, void* memory) {
        if (item < sweeps) return sweep(band, item);
        batch(band - 1, item - sweeps, memory, sink);
      });
    }
  }

 private:
  // Rows of a band: a few batches of rows, so that a parallel loop has work enough for every
  // worker, and the loops are few.
  static constexpr int kBandRows = 32;

  cv::Range band_range(int band) const {
    return cv::Range(band * band_rows_, std::min(plane_.rows, (band + 1) * band_rows_));
  }

  // The sums kept before batch b of band.
  double* kept(int band, int b) const {
    return sums_data_ + (1 + band % 2 * batches_per_band_ + b) * sums_step_;
  }

  void sweep(int band, int strip) const {
    constexpr int kStrip = line_kernels::kMaxBandColumns;
    const cv::Range columns(strip * kStrip, std::min(plane_.cols, (strip + 1) * kStrip));
    columns_->sweep_columns(plane_, columns, band_range(band), sums_data_, kept(band, 0),
                            sums_step_);
  }

  void batch(int band, int b, void* memory, const BlockSink& sink) const {
    const cv::Range band_rows = band_range(band);
    const int first = band_rows.start + b * per_batch_;
    const cv::Range rows(first, std::min(band_rows.end, first + per_batch_));
    columns_->filter_column_batch(plane_, rows, kept(band, b), rows_ ? &*rows_ : nullptr, memory,
                                  sink);
  }

  cv::Mat plane_;
  std::optional<LineFilter> columns_;
  std::optional<LineFilter> rows_;
  int per_batch_ = 0;
  int band_rows_ = 0;
  int batches_per_band_ = 0;
  HostImage sums_;
  double* sums_data_ = nullptr;
  std::ptrdiff_t sums_step_ = 0;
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
