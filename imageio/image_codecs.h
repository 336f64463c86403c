// The codecs behind the format table (image_format.cpp): each format's name here and its reader
// and writer, one file per format (png_file.cpp, tiff_file.cpp, exr_file.cpp). Each reads values
// exactly as the file stores them: no gamma, colour profile or alpha association is applied in
// either direction.
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace solvane::imageio {

enum class ImageFormat { PNG, TIFF, EXR };

// Fast: zlib level 1, Sub filter, run-length matching, compressed on every core, for the
// command's frames. Smallest: level 9 with the filter chosen per row, for files that are kept
// (the gallery).
enum class PngEncoding { FAST, SMALLEST };

// Each format's reader and writer, and how the writer stores a frame, in words made from the
// settings it writes with ("RGBA, zlib level 1"), for the help text.
cv::Mat read_png(const std::string& path);
void write_png(const std::string& path, const cv::Mat& bgra,
               PngEncoding encoding = PngEncoding::FAST);
std::string png_write_settings();

cv::Mat read_tiff(const std::string& path);
void write_tiff(const std::string& path, const cv::Mat& bgra);
std::string tiff_write_settings();

cv::Mat read_exr(const std::string& path);
void write_exr(const std::string& path, const cv::Mat& bgra);
std::string exr_write_settings();

}  // namespace solvane::imageio
