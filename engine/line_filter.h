// Filters of image lines with the line's end values replicated outwards, run by the vector
// kernels of line_kernels.h on batches of lines in the lanes of vectors, of the widest instruction
// set the processor runs: the Gaussian through the discrete Fourier transform, the box by running
// window sums.
//
// A direct filter costs the kernel's length per value; through the transform a line costs about
// the same whatever the kernel, and running sums cost two additions a value. The replicated ends
// need no padding: past either end the extended line is constant, so the part of the kernel lying
// there contributes the end value times a sum of kernel coefficients, known in advance for every
// position. Only the kernel taps that can reach inside the line take part in the transform, which
// keeps it under twice the line's length even for kernels wider than the layer, at a length made
// of the factors 2, 3 and 5 chosen for its cost; the kernel's spectrum is computed once per
// filter, and a filter serves both passes when rows and columns share the kernel and length. The
// arithmetic is double precision throughout; each filtered value is rounded once, to single
// precision.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "block_sink.h"
#include "line_kernels.h"
#include "pf_effect.h"
#include "vector_isa.h"
#include "worker_scratch.h"

namespace solvane {

class LineFilter {
 public:
  // A convolution of lines of line_length values (at least 1) with kernel, odd-sized
  // single-precision coefficients symmetric about the centre, as cv::getGaussianKernel gives
  // them, through the transform. Its spectrum is computed in memory from the host of in_data.
  static LineFilter spectral(PF_InData* in_data, const cv::Mat& kernel, int line_length,
                             VectorIsa isa);

  // The mean over a window of side values (odd), by running sums.
  static LineFilter window(int side, int line_length, VectorIsa isa);

  LineFilter(LineFilter&&) = default;
  LineFilter& operator=(LineFilter&&) = default;

  int line_length() const { return line_length_; }
  int transform_length() const { return transform_length_; }

  // Bytes of scratch each worker needs for either pass.
  std::size_t scratch_bytes() const;

  // Filters every column of plane (CV_32FC1, line_length rows) in place.
  void filter_columns(cv::Mat plane, const WorkerScratch& scratch) const;

  // Filters every row of plane (CV_32FC1, line_length columns) and hands the result to sink in
  // blocks of whole rows; plane is left as it was.
  void filter_rows(const cv::Mat& plane, const WorkerScratch& scratch, const BlockSink& sink) const;

  // The pieces of both passes for a caller running its own parallel loop over bands of rows.
  int lines_per_batch() const { return kernels_.lines_per_batch; }

  // A window filter's running sums down the columns `columns` of plane (CV_32FC1, line_length
  // rows, only read; at most line_kernels::kMaxBandColumns columns) through its rows `rows`,
  // carried in sums from one band of rows to the next (set by the band that starts at row 0),
  // keeping the sums before each batch's first row: batch b of the band's at
  // snapshots + b * snapshot_step. Both hold a double per column of plane, rounded up to a
  // multiple of 8, and are indexed by the plane's columns.
  void sweep_columns(const cv::Mat& plane, cv::Range columns, cv::Range rows, double* sums,
                     double* snapshots, std::ptrdiff_t snapshot_step) const;

  // A window filter's column means of plane's rows `rows` (at most lines_per_batch of them),
  // from the sums before their first row (snapshot, as sweep_columns keeps them), filtered along
  // the rows by row_filter (a window filter of the plane's width) unless it is null, on the
  // scratch of one worker (memory: the row filter's scratch_bytes, or rows.size() rows of plane's
  // width in floats), handed to sink.
  void filter_column_batch(const cv::Mat& plane, cv::Range rows, const double* snapshot,
                           const LineFilter* row_filter, void* memory, const BlockSink& sink) const;

 private:
  LineFilter(VectorIsa isa, int line_length);

  // Filters rows (CV_32FC1, line_length columns, at most lines_per_batch of them) on the scratch
  // of one worker and hands the result to sink with its top-left value at origin.
  void filter_row_batch(const cv::Mat& rows, void* memory, cv::Point origin,
                        const BlockSink& sink) const;

  void make_stages();
  void make_gain(PF_InData* in_data, const std::vector<double>& taps);
  // Edge weights of a kernel given by its prefix sums (sums[m]: its first m taps).
  void make_edge_weights(const std::vector<double>& sums);

  // The kernels' view of this filter.
  line_kernels::Plan plan() const;

  // Doubles of a batch's work, and bytes of the work and of a batch's filtered rows.
  std::size_t work_doubles() const;
  std::size_t work_bytes() const;
  std::size_t block_bytes() const;

  line_kernels::Kernels kernels_;
  line_kernels::Filter filter_;
  int line_length_;
  int transform_length_ = 0;  // 0 for running sums
  int window_radius_ = 0;
  std::vector<line_kernels::Stage> stages_;
  std::vector<double> twiddles_;
  std::vector<double> gain_;
  std::vector<double> left_weight_;
  std::vector<double> right_weight_;
};

// Filters plane (CV_32FC1) along its columns, in place, then along its rows into sink, the rows'
// blocks whole rows so that the sink writes along memory; either filter may be null (a side of
// 1). The scratch of both passes is taken before sink.ready().
void filter_separably(PF_InData* in_data, const cv::Mat& plane, const LineFilter* columns,
                      const LineFilter* rows, const BlurSink& sink);

}  // namespace solvane
