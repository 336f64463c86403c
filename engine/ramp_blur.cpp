#include "ramp_blur.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "line_filter.h"
#include "worker_scratch.h"

namespace solvane {

namespace {

// Rows of a band of the direct filter: the library filters the kernel's height of rows around a
// band once more for each band, so a band spans several kernels; and at least 32 rows, so that
// each call's own set-up is spread over enough values.
int direct_band_rows(const cv::Mat& plane, cv::Size kernel) {
  return std::min(plane.rows, std::max(32, 4 * kernel.height));
}

}  // namespace

bool gaussian_is_spectral(cv::Size kernel) {
  return std::max(kernel.width, kernel.height) >= kSpectralGaussianSide;
}

void gaussian_blur(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel,
                   const BlurSink& sink) {
  if (gaussian_is_spectral(kernel)) {
    gaussian_blur_spectral(in_data, plane, kernel, sink);
  } else {
    gaussian_blur_direct(in_data, plane, kernel, sink);
  }
}

// Each band of rows is filtered from a view into the whole plane: the library reads the rows its
// kernel reaches beyond the band from the plane, as one call over the plane does, and replicates
// only the plane's own edges, so the values do not depend on where the bands are cut. The band's
// result goes to a buffer of the worker's, then to the sink.
void gaussian_blur_direct(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel,
                          const BlurSink& sink) {
  CV_Assert(plane.type() == CV_32FC1);
  const int band_rows = direct_band_rows(plane, kernel);
  const std::size_t band_bytes = std::size_t(band_rows) * plane.cols * sizeof(float);
  const WorkerScratch scratch(in_data, pass_workers(), band_bytes);
  sink.ready();
  const int bands = (plane.rows + band_rows - 1) / band_rows;
  for_each_item(bands, scratch, [&](int band, void* memory) {
    const int first = band * band_rows;
    const int end = std::min(plane.rows, first + band_rows);
    cv::Mat blurred(end - first, plane.cols, CV_32F, memory);
    cv::GaussianBlur(plane.rowRange(first, end), blurred, kernel, 0.0, 0.0, cv::BORDER_REPLICATE);
    sink.block(cv::Point(0, first), blurred);
  });
}

// Columns first, in place, then rows into the sink, so that the sink gets whole rows (the order
// of the passes changes a value by a rounding at most). A side of 1 is the identity. When rows
// and columns have the same kernel and length, one filter, and its spectrum, serves both.
void gaussian_blur_spectral(PF_InData* in_data, const cv::Mat& plane, cv::Size kernel,
                            const BlurSink& sink, VectorIsa isa) {
  CV_Assert(plane.type() == CV_32FC1);
  const auto filter = [&](int side, int length) {
    return LineFilter::spectral(in_data, cv::getGaussianKernel(side, 0.0, CV_32F), length, isa);
  };
  std::optional<LineFilter> columns;
  std::optional<LineFilter> rows;
  if (kernel.height > 1) columns.emplace(filter(kernel.height, plane.rows));
  const bool shared = columns && kernel.width == kernel.height && plane.cols == plane.rows;
  if (kernel.width > 1 && !shared) rows.emplace(filter(kernel.width, plane.cols));
  const LineFilter* row_filter = rows ? &*rows : nullptr;
  if (shared) row_filter = &*columns;
  filter_separably(in_data, plane, columns ? &*columns : nullptr, row_filter, sink);
}

}  // namespace solvane
