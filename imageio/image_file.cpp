/*
 * Reads and writes image files through the format table. A read takes the format from the file's
 * first bytes and runs that format's reader. A write takes the format from the output's extension,
 * checks that the format holds the image's depth, then runs the format's writer on the temporary
 * path that sys::write_file_atomically hands it. Errors from the readers and from the atomic write
 * come back as ImageFileError with the path.
 */
#include "image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "atomic_file.h"
#include "host_pixels.h"
#include "image_file_error.h"
#include "system.h"
#include "system_error.h"

namespace solvane::imageio {
namespace {

// The longest signature in the format table.
constexpr size_t kHeadBytes = 8;

std::string read_head(const std::string& path) {
  std::FILE* file = sys::open_file(path, "rb");
  if (file == nullptr) {
    // errno is copied at once, because building the message allocates and may change it.
    const int error = errno;
    throw ImageFileError("cannot read '" + path + "': " + std::strerror(error));
  }
  std::string head(kHeadBytes, '\0');
  // A file shorter than kHeadBytes gives a shorter head, and an empty file gives an empty one,
  // which then matches no signature longer than itself.
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return head;
}

}  // namespace

ImageFormat output_format(const std::string& path) {
  const ImageFormatInfo* info = format_by_extension(path);
  if (info == nullptr)
    throw ImageFileError("cannot write '" + path + "': unsupported output format (use " +
                         extension_names() + ")");
  return info->format;
}

void check_format_holds(const std::string& path, ImageFormat format, int host_depth) {
  const ImageFormatInfo& info = format_info(format);
  for (int depth : info.write_depths)
    if (depth == host_depth) return;
  throw ImageFileError("cannot write '" + path + "': " + info.name + " cannot hold " +
                       std::to_string(host_depth) +
                       "-bit output (choose another format or --depth)");
}

cv::Mat read_image(const std::string& path) {
  const ImageFormatInfo* info = format_by_signature(read_head(path));
  if (info == nullptr)
    throw ImageFileError("cannot read '" + path + "': not a " + format_names() + " file");
  try {
    return info->read(path);
  } catch (const std::exception& e) {
    throw ImageFileError("cannot read '" + path + "': " + e.what());
  }
}

void write_image(const std::string& path, const cv::Mat& file_image) {
  if (file_image.channels() != 4)
    throw std::invalid_argument("an image to write without four channels");
  const ImageFormatInfo& info = format_info(output_format(path));
  // The depth is checked before the atomic write starts, so nothing is written for a refused
  // output.
  check_format_holds(path, info.format, natural_host_depth(file_image.depth()));
  try {
    sys::write_file_atomically(path,
                               [&](const std::string& temp) { info.write(temp, file_image); });
  } catch (const sys::SystemError& e) {
    throw ImageFileError(e.what());
  }
}

}  // namespace solvane::imageio
