// Reading and writing the image files the command accepts; the formats are those of the table
// in image_format.h.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "image_format.h"

namespace solvane::cli {

// The format an output path asks for by its extension (any case). Raises a UsageError for any
// other extension.
ImageFormat output_format(const std::string& path);

// Raises a UsageError when format cannot hold host frames of host_depth bits.
void check_format_holds(const std::string& path, ImageFormat format, int host_depth);

// Decodes a file as stored: 1 to 4 channels of 8 or 16-bit integers or 32-bit floats (see
// ImageFormatInfo::read). The format is told by the file's content, not its name. Raises a
// UsageError naming the file and the reason, in one line, for a missing, unreadable, damaged,
// oversized or unsupported file; nothing the libraries say reaches stderr.
cv::Mat read_image(const std::string& path);

// Encodes a file image (four channels, blue, green, red, alpha) in the output's format and writes
// it atomically. Raises a UsageError when the format cannot hold it or the write fails.
void write_image(const std::string& path, const cv::Mat& file_image);

}  // namespace solvane::cli
