// The vector kernels of the line filters (line_filter.h): batches of lines convolved through a
// transform of their own, or averaged by running sums, one line in each lane of a vector,
// compiled once per instruction set.
//
// Every line of a batch runs the same butterflies, or the same additions, so a vector of W
// doubles carries W lines at once, with no shuffles; two real lines ride as the real and
// imaginary parts of one complex line (the kernel's spectrum is real, so the product keeps them
// apart), which makes a batch 2W lines. The forward transform (decimation in frequency) leaves
// the spectrum in digit-reversed order, the gain is stored in that order, and the inverse
// (decimation in time) takes it back to natural order: no permutation pass. Lines lying across
// memory (rows) are transposed in registers on their way in and out; lines side by side (columns)
// load and store as whole vectors.
//
// This header is all the kernels' sources see besides the processor's intrinsics: plain records
// and functions, no templates or inline functions of the C++ library, so that nothing compiled
// for a wide instruction set can be shared with, and picked by the linker for, code that runs
// everywhere.
#pragma once

#include <cstddef>

#include "vector_isa.h"

namespace solvane::line_kernels {

// One pass of the transform over blocks of `block` elements, each split into `radix` parts.
// twiddles: for every j in 0..block/radix-1 and k in 1..radix-1, cos and sin of 2π·j·k/block.
struct Stage {
  int block;
  int radix;
  const double* twiddles;
};

// What the kernels need to know of a filter; the arrays are the filter's.
struct Plan {
  int line_length;       // values of a line
  int transform_length;  // elements of the transform, at least line_length
  int stage_count;
  const Stage* stages;         // in the forward transform's order
  const double* gain;          // transform_length values: the kernel's spectrum / transform_length
  int window_radius;           // of the running sums' window
  const double* left_weight;   // line_length values: the weight of the first value, by position
  const double* right_weight;  // line_length values: the weight of the last value, by position
};

// Up to lines_per_batch lines: value i of line l at in[l * in_line_step + i * in_value_step],
// its result at out[...] with the out steps (in and out may be the same lines).
struct Lines {
  const float* in;
  std::ptrdiff_t in_line_step;
  std::ptrdiff_t in_value_step;
  float* out;
  std::ptrdiff_t out_line_step;
  std::ptrdiff_t out_value_step;
  int count;
};

// Filters lines. work: lines_per_batch doubles for each of transform_length elements (for the
// running sums, line_length), 64-byte aligned.
using Filter = void (*)(const Plan& plan, const Lines& lines, double* work);

// A window's running sums down the columns of a plane of plan.line_length rows (row y at
// plane + y * plane_step), a band of rows at a time, and the column means they give, a batch of
// lines_per_batch rows (or fewer at the plane's end) at a time.
constexpr int kMaxBandColumns = 256;

// Advances the sums of `columns` columns (at most kMaxBandColumns) through rows first..end-1,
// keeping the sums before the first row of each batch of the band: batch b's at
// snapshots + b * snapshot_step. sums carries them from one band to the next (set when first is
// 0); each holds a double per column, rounded up to a multiple of 8.
struct ColumnSweep {
  const float* plane;
  std::ptrdiff_t plane_step;
  int columns;
  int first;
  int end;
  double* sums;
  double* snapshots;
  std::ptrdiff_t snapshot_step;
};

// The column means of rows first..first+count-1 of all `columns` columns, from the sums before
// row first; row first + l of the result at out + l * out_step.
struct ColumnBatch {
  const float* plane;
  std::ptrdiff_t plane_step;
  int columns;
  int first;
  int count;
  const double* sums;
  float* out;
  std::ptrdiff_t out_step;
};

// One instruction set's kernels.
struct Kernels {
  int lines_per_batch;  // 2W
  // Convolves lines through the transform.
  Filter spectral;
  // Means over the window of 2 · window_radius + 1 values, by running sums; the lines' values
  // beyond their ends come in by the edge weights alone.
  Filter window;
  // The same means down the columns of a plane (ColumnSweep, ColumnBatch), with the same
  // additions in the same order; the plane is only read.
  void (*window_sweep)(const Plan& plan, const ColumnSweep& sweep);
  // A batch's column means into its rows of out.
  void (*window_down)(const Plan& plan, const ColumnBatch& batch);
  // A batch's column means filtered along the rows by `rows` (a window's plan) into out, by way
  // of work, as window() would filter them from a plane.
  void (*window_down_across)(const Plan& plan, const Plan& rows, const ColumnBatch& batch,
                             double* work);
  // The forward transform in place of a batch in work (element e of lane l at
  // work[e * lines_per_batch + l], lanes 0..W-1 the real parts, W..2W-1 the imaginary ones).
  void (*forward)(const Plan& plan, double* work);
};

Kernels sse2_kernels();
Kernels avx2_kernels();
Kernels avx512_kernels();

// The kernels of isa, which must run here.
Kernels kernels_for(VectorIsa isa);

}  // namespace solvane::line_kernels
