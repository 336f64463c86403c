#include "ramp_blur.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "spectral_line_filter.h"

namespace solvane {

void gaussian_blur(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel) {
  if (std::max(kernel.width, kernel.height) < kSpectralGaussianSide) {
    gaussian_blur_direct(src, dst, kernel);
  } else {
    gaussian_blur_spectral(src, dst, kernel);
  }
}

// The library's Gaussian filter runs on the calling thread. Each worker filters a band of rows
// through views into the whole planes: the filter reads the rows its kernel reaches beyond the
// band from the plane, as one call over the plane does, and replicates only the plane's own
// edges, so every value is the same. One band per worker, as each band filters the rows around it
// once more.
void gaussian_blur_direct(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel) {
  cv::parallel_for_(
      cv::Range(0, src.rows),
      [&](const cv::Range& rows) {
        cv::Mat band = dst.rowRange(rows.start, rows.end);
        cv::GaussianBlur(src.rowRange(rows.start, rows.end), band, kernel, 0.0, 0.0,
                         cv::BORDER_REPLICATE);
      },
      cv::getNumThreads());
}

// Rows first, then columns in place, as the library's separable filter goes. A side of 1 is the
// identity.
void gaussian_blur_spectral(const cv::Mat& src, const cv::Mat& dst, cv::Size kernel) {
  CV_Assert(src.type() == CV_32FC1 && dst.type() == CV_32FC1 && src.size() == dst.size());
  if (kernel.width > 1) {
    SpectralLineFilter(cv::getGaussianKernel(kernel.width, 0.0, CV_32F), src.cols)
        .filter_rows(src, dst);
  } else {
    src.copyTo(dst);
  }
  if (kernel.height > 1) {
    SpectralLineFilter(cv::getGaussianKernel(kernel.height, 0.0, CV_32F), src.rows)
        .filter_columns(dst, dst);
  }
}

}  // namespace solvane
