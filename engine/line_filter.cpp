#include "line_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "worker_scratch.h"

namespace solvane {

namespace {

// The relative cost per element of one pass of each radix (2, 3, 4, 5, 8) of the kernels, by
// their vector operations (loads, stores, arithmetic) per element: a radix-4 pass does the work
// of two radix-2 passes for less than one and a half, a radix-8 pass of three for less than two.
constexpr int kPassCost[] = {0, 0, 8, 12, 11, 17, 0, 0, 15};

// The radices of a length made of 2, 3 and 5 (the twos by eights, and a four or a two for what is
// left), largest blocks first; empty for any other length.
std::vector<int> radices_of(int length) {
  std::vector<int> radices;
  while (length % 8 == 0) radices.push_back(8), length /= 8;
  for (const int radix : {4, 2, 3, 5}) {
    while (length % radix == 0) radices.push_back(radix), length /= radix;
  }
  if (length != 1) radices.clear();
  return radices;
}

// The cheapest length of at least at_least made of 2, 3 and 5, by kPassCost.
int transform_length_for(int at_least) {
  int best = 0;
  std::int64_t best_cost = INT64_MAX;
  for (int length = at_least; length <= 2 * at_least; ++length) {
    const std::vector<int> radices = radices_of(length);
    if (radices.empty() && length != 1) continue;
    std::int64_t cost = 0;
    for (const int radix : radices) cost += std::int64_t{length} * kPassCost[radix];
    if (cost < best_cost) best = length, best_cost = cost;
  }
  return best;
}

// Sums of the first m taps, m = 0..size, in double precision.
std::vector<double> prefix_sums(const std::vector<double>& taps) {
  std::vector<double> sums(taps.size() + 1, 0.0);
  for (std::size_t t = 0; t < taps.size(); ++t) sums[t + 1] = sums[t] + taps[t];
  return sums;
}

// Values from one row of plane (CV_32FC1) to the next.
std::ptrdiff_t row_step(const cv::Mat& plane) {
  CV_Assert(plane.type() == CV_32FC1 && plane.step % sizeof(float) == 0);
  return static_cast<std::ptrdiff_t>(plane.step / sizeof(float));
}

// Lines of a pass in batches; the last may be short.
int batches(int lines, int per_batch) {
  return (lines + per_batch - 1) / per_batch;
}

}  // namespace

LineFilter::LineFilter(VectorIsa isa, int line_length)
    : kernels_(line_kernels::kernels_for(isa)), filter_(nullptr), line_length_(line_length) {
  CV_Assert(line_length >= 1);
}

LineFilter LineFilter::spectral(PF_InData* in_data, const cv::Mat& kernel, int line_length,
                                VectorIsa isa) {
  CV_Assert(kernel.type() == CV_32FC1 && kernel.isContinuous() && kernel.total() % 2 == 1);
  LineFilter filter(isa, line_length);
  filter.filter_ = filter.kernels_.spectral;
  const std::vector<double> taps(kernel.ptr<float>(), kernel.ptr<float>() + kernel.total());
  // Output i meets input i + t only for |t| < line_length: farther taps never overlap the line.
  const int reach = std::min(static_cast<int>(taps.size()) / 2, line_length - 1);
  // line_length + reach keeps the circular transform from wrapping any tap onto a wrong value.
  filter.transform_length_ = transform_length_for(line_length + reach);
  filter.make_stages();
  filter.make_gain(in_data, taps);
  filter.make_edge_weights(prefix_sums(taps));
  return filter;
}

LineFilter LineFilter::window(int side, int line_length, VectorIsa isa) {
  CV_Assert(side % 2 == 1 && side >= 1);
  LineFilter filter(isa, line_length);
  filter.filter_ = filter.kernels_.window;
  filter.transform_length_ = line_length;
  filter.window_radius_ = side / 2;
  filter.make_edge_weights(prefix_sums(std::vector<double>(side, 1.0 / side)));
  return filter;
}

void LineFilter::make_stages() {
  const std::vector<int> radices = radices_of(transform_length_);
  std::vector<std::size_t> offsets;
  int block = transform_length_;
  for (const int radix : radices) {
    offsets.push_back(twiddles_.size());
    const int m = block / radix;
    for (int j = 0; j < m; ++j) {
      for (int k = 1; k < radix; ++k) {
        const double angle = 2.0 * CV_PI * static_cast<double>(std::int64_t{j} * k % block) / block;
        twiddles_.push_back(std::cos(angle));
        twiddles_.push_back(std::sin(angle));
      }
    }
    stages_.push_back(line_kernels::Stage{block, radix, nullptr});
    block = m;
  }
  // Pointers last: twiddles_ has stopped growing.
  for (std::size_t s = 0; s < stages_.size(); ++s) stages_[s].twiddles = &twiddles_[offsets[s]];
}

// The transform of the taps that reach inside a line (at most line_length - 1 from the centre)
// laid around element 0 of a circular line, by the kernels' own forward transform, so that the
// gain comes in the order of their spectra. A symmetric kernel has a real spectrum: the
// imaginary parts are rounding, and dropped.
void LineFilter::make_gain(PF_InData* in_data, const std::vector<double>& taps) {
  const int radius = static_cast<int>(taps.size()) / 2;
  const int reach = std::min(radius, line_length_ - 1);
  const int lanes = kernels_.lines_per_batch;
  const WorkerScratch scratch(in_data, 1, work_bytes());
  double* work = static_cast<double*>(scratch.slot(0));
  std::fill_n(work, work_doubles(), 0.0);
  for (int t = -reach; t <= reach; ++t) {
    work[std::size_t((t + transform_length_) % transform_length_) * lanes] = taps[radius + t];
  }
  kernels_.forward(plan(), work);
  gain_.resize(transform_length_);
  for (int e = 0; e < transform_length_; ++e) {
    gain_[e] = work[std::size_t(e) * lanes] / transform_length_;
  }
}

void LineFilter::make_edge_weights(const std::vector<double>& sums) {
  const int size = static_cast<int>(sums.size()) - 1;
  const int radius = size / 2;
  left_weight_.resize(line_length_);
  right_weight_.resize(line_length_);
  for (int i = 0; i < line_length_; ++i) {
    // Output i reads the first value through taps t < -i, the last through t > line_length-1-i.
    left_weight_[i] = sums[std::clamp(radius - i, 0, size)];
    right_weight_[i] = sums[size] - sums[std::clamp(radius + line_length_ - i, 0, size)];
  }
}

line_kernels::Plan LineFilter::plan() const {
  return line_kernels::Plan{
      line_length_,        transform_length_,   static_cast<int>(stages_.size()),
      stages_.data(),      gain_.data(),        window_radius_,
      left_weight_.data(), right_weight_.data()};
}

std::size_t LineFilter::work_doubles() const {
  return std::size_t(transform_length_) * kernels_.lines_per_batch;
}

std::size_t LineFilter::work_bytes() const {
  return work_doubles() * sizeof(double);
}

std::size_t LineFilter::block_bytes() const {
  return std::size_t(line_length_) * kernels_.lines_per_batch * sizeof(float);
}

std::size_t LineFilter::scratch_bytes() const {
  return work_bytes() + block_bytes();
}

// Side by side in memory, the columns of a batch load and store as whole vectors.
void LineFilter::filter_columns(cv::Mat plane, const WorkerScratch& scratch) const {
  CV_Assert(plane.rows == line_length_);
  const std::ptrdiff_t step = row_step(plane);
  const line_kernels::Plan kernel_plan = plan();
  const int per_batch = kernels_.lines_per_batch;
  for_each_item(batches(plane.cols, per_batch), scratch, [&](int b, void* memory) {
    const int first = b * per_batch;
    float* columns = plane.ptr<float>(0) + first;
    const line_kernels::Lines lines{
        columns, 1, step, columns, 1, step, std::min(per_batch, plane.cols - first)};
    filter_(kernel_plan, lines, static_cast<double*>(memory));
  });
}

// Each batch's rows are filtered into a block after the work, which the sink takes.
void LineFilter::filter_rows(const cv::Mat& plane, const WorkerScratch& scratch,
                             const BlockSink& sink) const {
  const int per_batch = kernels_.lines_per_batch;
  for_each_item(batches(plane.rows, per_batch), scratch, [&](int b, void* memory) {
    const int first = b * per_batch;
    const int end = std::min(plane.rows, first + per_batch);
    filter_row_batch(plane.rowRange(first, end), memory, cv::Point(0, first), sink);
  });
}

void LineFilter::sweep_columns(const cv::Mat& plane, cv::Range columns, cv::Range rows,
                               double* sums, double* snapshots,
                               std::ptrdiff_t snapshot_step) const {
  CV_Assert(filter_ == kernels_.window && plane.rows == line_length_ &&
            columns.size() <= line_kernels::kMaxBandColumns);
  const line_kernels::ColumnSweep sweep{plane.ptr<float>(0) + columns.start,
                                        row_step(plane),
                                        columns.size(),
                                        rows.start,
                                        rows.end,
                                        sums + columns.start,
                                        snapshots + columns.start,
                                        snapshot_step};
  kernels_.window_sweep(plan(), sweep);
}

void LineFilter::filter_column_batch(const cv::Mat& plane, cv::Range rows, const double* snapshot,
                                     const LineFilter* row_filter, void* memory,
                                     const BlockSink& sink) const {
  CV_Assert(filter_ == kernels_.window && plane.rows == line_length_ &&
            rows.size() <= kernels_.lines_per_batch);
  const cv::Point origin(0, rows.start);
  if (!row_filter) {
    cv::Mat means(rows.size(), plane.cols, CV_32F, memory);
    const line_kernels::ColumnBatch batch{plane.ptr<float>(0), row_step(plane), plane.cols,
                                          rows.start,          rows.size(),     snapshot,
                                          means.ptr<float>(0), row_step(means)};
    kernels_.window_down(plan(), batch);
    return sink(origin, means);
  }
  CV_Assert(row_filter->filter_ == kernels_.window && row_filter->line_length_ == plane.cols &&
            row_filter->kernels_.lines_per_batch == kernels_.lines_per_batch);
  float* block = reinterpret_cast<float*>(static_cast<char*>(memory) + row_filter->work_bytes());
  const line_kernels::ColumnBatch batch{
      plane.ptr<float>(0), row_step(plane), plane.cols, rows.start,
      rows.size(),         snapshot,        block,      plane.cols};
  kernels_.window_down_across(plan(), row_filter->plan(), batch, static_cast<double*>(memory));
  sink(origin, cv::Mat(rows.size(), plane.cols, CV_32F, block));
}

void LineFilter::filter_row_batch(const cv::Mat& rows, void* memory, cv::Point origin,
                                  const BlockSink& sink) const {
  CV_Assert(rows.cols == line_length_ && rows.rows <= kernels_.lines_per_batch);
  double* work = static_cast<double*>(memory);
  float* block = reinterpret_cast<float*>(static_cast<char*>(memory) + work_bytes());
  const line_kernels::Lines lines{rows.ptr<float>(0), row_step(rows), 1, block, line_length_, 1,
                                  rows.rows};
  filter_(plan(), lines, work);
  sink(origin, cv::Mat(rows.rows, line_length_, CV_32F, block));
}

void filter_separably(PF_InData* in_data, const cv::Mat& plane, const LineFilter* columns,
                      const LineFilter* rows, const BlurSink& sink) {
  const WorkerScratch scratch(
      in_data, pass_workers(),
      std::max(columns ? columns->scratch_bytes() : 0, rows ? rows->scratch_bytes() : 0));
  sink.ready();
  if (columns) columns->filter_columns(plane, scratch);
  if (rows) {
    rows->filter_rows(plane, scratch, sink.block);
  } else {
    emit_plane(plane, sink.block);
  }
}

}  // namespace solvane
