// Reading and writing image files; the formats are those of the table in image_format.h. Every
// failure a file causes is raised as an ImageFileError (image_file_error.h).
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "image_format.h"

namespace solvane::imageio {

// The format an output path asks for by its extension (any case). Raises an ImageFileError for
// any other extension.
ImageFormat output_format(const std::string& path);

// Raises an ImageFileError when format cannot hold host frames of host_depth bits.
void check_format_holds(const std::string& path, ImageFormat format, int host_depth);

// Decodes a file as stored: 1 to 4 channels of 8 or 16-bit integers or 32-bit floats (see
// ImageFormatInfo::read). The format is told by the file's content, not its name. Raises an
// ImageFileError naming the file and the reason, in one line, for a missing, unreadable, damaged,
// oversized or unsupported file; nothing the libraries say reaches stderr.
cv::Mat read_image(const std::string& path);

// Encodes a file image (four channels, blue, green, red, alpha) in the output's format and writes
// it atomically. Raises an ImageFileError when the format cannot hold it or the write fails.
void write_image(const std::string& path, const cv::Mat& file_image);

}  // namespace solvane::imageio
