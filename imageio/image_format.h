// The image file formats, in one table: what each is called, how its files begin and end, which
// host depths it can hold and how it is written. The table drives format detection, the depth
// rules, the command's help text and the error messages.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "image_codecs.h"

namespace solvane::imageio {

struct ImageFormatInfo {
  ImageFormat format;
  const char* name;
  std::vector<std::string> signatures;  // a file is of this format when it begins with one
  std::vector<std::string> extensions;  // lower case, with the dot; an output's name picks one
  const char* reads;                    // what the reader accepts, for the help text
  std::vector<int> write_depths;        // the host depths an output of this format can hold
  std::string (*writes)();              // how the writer stores a frame, from its settings
  // Decodes the file as stored: 1 (grey), 2 (grey, alpha), 3 (blue, green, red) or 4 (blue,
  // green, red, alpha) channels of CV_8U, CV_16U or CV_32F. Raises std::runtime_error with the
  // reason, in one line, for anything it cannot decode.
  cv::Mat (*read)(const std::string& path);
  // Encodes a four-channel image (blue, green, red, alpha) of a depth the format holds into
  // the file at path. Raises std::runtime_error with the reason on failure.
  void (*write)(const std::string& path, const cv::Mat& bgra);
};

const std::vector<ImageFormatInfo>& image_formats();
const ImageFormatInfo& format_info(ImageFormat format);

// The format whose signature begins head, or nullptr.
const ImageFormatInfo* format_by_signature(const std::string& head);
// The format whose extension ends path (any case), or nullptr.
const ImageFormatInfo* format_by_extension(const std::string& path);

// "PNG, TIFF or OpenEXR"; ".png, .tif, .tiff or .exr".
std::string format_names();
std::string extension_names();
// One paragraph per format: what it reads and how it writes.
std::string format_help();

}  // namespace solvane::imageio
