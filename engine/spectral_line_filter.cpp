#include "spectral_line_filter.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>

namespace solvane {

namespace {

// Sums of the kernel's first m coefficients, m = 0..size, in double precision.
std::vector<double> kernel_prefix_sums(const cv::Mat& kernel) {
  const int size = static_cast<int>(kernel.total());
  std::vector<double> sums(size + 1, 0.0);
  for (int t = 0; t < size; ++t) sums[t + 1] = sums[t] + kernel.at<float>(t);
  return sums;
}

// The transform of the kernel taps -reach..reach laid around index 0 of a circular line. A
// symmetric kernel has a real spectrum; its gain for every element of cv::dft's packed layout
// (Re0, Re1, Im1, Re2, Im2, ...) is the real part of that element's frequency.
std::vector<double> spectrum_gain(const cv::Mat& kernel, int reach, int length) {
  const int radius = static_cast<int>(kernel.total()) / 2;
  cv::Mat taps = cv::Mat::zeros(1, length, CV_64F);
  for (int t = -reach; t <= reach; ++t) {
    taps.at<double>((t + length) % length) = kernel.at<float>(radius + t);
  }
  cv::Mat spectrum;
  cv::dft(taps, spectrum);
  std::vector<double> gain(length);
  gain[0] = spectrum.at<double>(0);
  for (int e = 1; e < length; ++e) gain[e] = spectrum.at<double>(2 * ((e + 1) / 2) - 1);
  return gain;
}

// The library's fast transform lengths are products of 2, 3 and 5; an odd one takes about twice
// as long per value as an even one, as real data can then not be folded into a half-length
// complex transform.
int even_transform_length(int at_least) {
  int length = cv::getOptimalDFTSize(at_least);
  while (length % 2 == 1) length = cv::getOptimalDFTSize(length + 1);
  return length;
}

}  // namespace

SpectralLineFilter::SpectralLineFilter(const cv::Mat& kernel, int line_length)
    : line_length_(line_length) {
  const int size = static_cast<int>(kernel.total());
  CV_Assert(kernel.type() == CV_32FC1 && kernel.isContinuous() && size % 2 == 1 &&
            line_length >= 1);
  const int radius = size / 2;
  // Output i meets input i + t only for |t| < line_length: farther taps never overlap the line.
  const int reach = std::min(radius, line_length - 1);
  // line_length + reach keeps the circular transform from wrapping any tap onto a wrong value.
  transform_length_ = even_transform_length(line_length + reach);
  spectrum_gain_ = spectrum_gain(kernel, reach, transform_length_);
  const std::vector<double> sums = kernel_prefix_sums(kernel);
  left_weight_.resize(line_length);
  right_weight_.resize(line_length);
  for (int i = 0; i < line_length; ++i) {
    // Output i reads the first value through taps t < -i, the last through t > line_length-1-i.
    left_weight_[i] = sums[std::clamp(radius - i, 0, size)];
    right_weight_[i] = sums[size] - sums[std::clamp(radius + line_length - i, 0, size)];
  }
}

template <typename Band>
void SpectralLineFilter::for_bands(int lines, const Band& band) const {
  const int bands = (lines + kBandLines - 1) / kBandLines;
  cv::parallel_for_(
      cv::Range(0, bands),
      [&](const cv::Range& range) {
        Workspace workspace{cv::Mat(kBandLines, transform_length_, CV_64F),
                            cv::Mat(kBandLines, line_length_, CV_32F)};
        for (int b = range.start; b < range.end; ++b) {
          band(b * kBandLines, std::min(lines, (b + 1) * kBandLines), workspace);
        }
      },
      cv::getNumThreads());
}

void SpectralLineFilter::filter_rows(const cv::Mat& src, const cv::Mat& dst) const {
  CV_Assert(src.type() == CV_32FC1 && src.cols == line_length_ && dst.type() == src.type() &&
            dst.size() == src.size());
  for_bands(src.rows, [&](int first, int end, Workspace& workspace) {
    filter_band(src.rowRange(first, end), dst.rowRange(first, end), workspace.spectra);
  });
}

void SpectralLineFilter::filter_columns(const cv::Mat& src, const cv::Mat& dst) const {
  CV_Assert(src.type() == CV_32FC1 && src.rows == line_length_ && dst.type() == src.type() &&
            dst.size() == src.size());
  for_bands(src.cols, [&](int first, int end, Workspace& workspace) {
    // Columns become rows of a small buffer, so that the transform reads contiguous values.
    cv::Mat lines = workspace.lines.rowRange(0, end - first);
    cv::transpose(src.colRange(first, end), lines);
    filter_band(lines, lines, workspace.spectra);
    cv::Mat columns = dst.colRange(first, end);
    cv::transpose(lines, columns);
  });
}

void SpectralLineFilter::filter_band(const cv::Mat& in, cv::Mat out, cv::Mat& spectra) const {
  const int lines = in.rows;
  const int n = line_length_;
  cv::Mat band = spectra.rowRange(0, lines);
  in.convertTo(band.colRange(0, n), CV_64F);
  band.colRange(n, transform_length_).setTo(0.0);
  cv::dft(band, band, cv::DFT_ROWS);
  for (int l = 0; l < lines; ++l) {
    double* values = band.ptr<double>(l);
    for (int e = 0; e < transform_length_; ++e) values[e] *= spectrum_gain_[e];
  }
  cv::dft(band, band, cv::DFT_ROWS | cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
  for (int l = 0; l < lines; ++l) {
    const double* inner = band.ptr<double>(l);
    // Read before the loop: out may be in.
    const double first = in.at<float>(l, 0);
    const double last = in.at<float>(l, n - 1);
    float* filtered = out.ptr<float>(l);
    for (int i = 0; i < n; ++i) {
      filtered[i] =
          static_cast<float>(inner[i] + first * left_weight_[i] + last * right_weight_[i]);
    }
  }
}

}  // namespace solvane
