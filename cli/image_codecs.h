// The readers and writers behind the format table, one file per library (libpng, libtiff,
// OpenEXR). Each reads values exactly as the file stores them: no gamma, colour profile or
// alpha association is applied in either direction.
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace solvane::cli {

// Fast: zlib level 1, Sub filter, run-length matching, compressed on every core, for the
// command's frames. Smallest: level 9 with the filter chosen per row, for files that are kept
// (the gallery).
enum class PngEncoding { FAST, SMALLEST };

cv::Mat read_png(const std::string& path);
void write_png(const std::string& path, const cv::Mat& bgra,
               PngEncoding encoding = PngEncoding::FAST);

cv::Mat read_tiff(const std::string& path);
void write_tiff(const std::string& path, const cv::Mat& bgra);

cv::Mat read_exr(const std::string& path);
void write_exr(const std::string& path, const cv::Mat& bgra);

}  // namespace solvane::cli
