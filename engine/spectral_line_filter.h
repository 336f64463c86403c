// Convolution of image lines with a long symmetric kernel through the discrete Fourier transform,
// with the line's end values replicated outwards.
//
// A direct filter costs the kernel's length per value; through the transform a line costs about
// the same whatever the kernel. The replicated ends need no padding: past either end the extended
// line is constant, so the part of the kernel lying there contributes the end value times a sum
// of kernel coefficients, known in advance for every position. Only the kernel taps that can
// reach inside the line take part in the transform, which keeps it under twice the line's length
// even for kernels wider than the layer. The arithmetic is double precision throughout; each
// filtered value is rounded once, to single precision.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace solvane {

class SpectralLineFilter {
 public:
  // A filter for lines of line_length values (at least 1) with kernel, odd-sized single-precision
  // coefficients symmetric about the centre, as cv::getGaussianKernel gives them.
  SpectralLineFilter(const cv::Mat& kernel, int line_length);

  // Filters every row of src (CV_32FC1, line_length columns) into the same row of dst (same size
  // and type; may be src). Bands of rows run on every worker, each with buffers of its own.
  void filter_rows(const cv::Mat& src, const cv::Mat& dst) const;

  // Filters every column of src (CV_32FC1, line_length rows) into dst, as filter_rows does rows.
  void filter_columns(const cv::Mat& src, const cv::Mat& dst) const;

 private:
  // Filters each row of in (CV_32FC1, at most kBandLines rows) into the same row of out (may be
  // in), through spectra, a workspace's buffer.
  void filter_band(const cv::Mat& in, cv::Mat out, cv::Mat& spectra) const;

  // A worker's buffers, made once for all its bands: kBandLines rows of transform_length_
  // doubles for the spectra, and of line_length floats for columns turned into rows.
  struct Workspace {
    cv::Mat spectra;
    cv::Mat lines;
  };

  // Calls band(first, end, workspace) for bands of at most kBandLines of lines lines, on every
  // worker; each worker has a workspace of its own.
  template <typename Band>
  void for_bands(int lines, const Band& band) const;

  // Lines transformed together: enough to amortise a call, few enough to stay in the cache.
  static constexpr int kBandLines = 16;

  int line_length_;
  int transform_length_;               // at least the line plus the kernel's reach into it
  std::vector<double> spectrum_gain_;  // the kernel's (real) spectrum, laid out as cv::dft packs
  std::vector<double> left_weight_;    // the kernel's taps beyond the first value, by position
  std::vector<double> right_weight_;   // the kernel's taps beyond the last value, by position
};

}  // namespace solvane
