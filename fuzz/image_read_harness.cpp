#include "image_read_harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <exception>

#include "host_pixels.h"
#include "image_file.h"
#include "image_file_error.h"
#include "image_limits.h"

namespace solvane {
namespace fuzz {
namespace {

// The input as a file that needs no disk: an anonymous memory file, named by its descriptor.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("image", 0)) {
    std::size_t written = 0;
    while (fd_ >= 0 && written < size) {
      const ssize_t n = ::write(fd_, data + written, size - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  bool open() const { return fd_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

// A header declaring a large frame is a few bytes, and every pixel of it costs fresh memory
// (with AddressSanitizer's shadow) and a conversion per depth: at the command's limit the fuzzer
// spends its time clearing pages, not parsing. 2^16 pixels (256 x 256) still holds many tiles,
// strips, planes and interlace passes; widths and heights up to the command's side limit still
// reach the size checks. Reading larger frames is left to the readers' tests.
constexpr std::uint64_t kFuzzMaxImagePixels = std::uint64_t{1} << 16;

}  // namespace

void prepare_image_reading() {
  imageio::set_max_image_pixels(kFuzzMaxImagePixels);
}

std::string run_image_read(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(data, size);
  if (!file.open()) return "";  // the machine, not the reader
  try {
    const cv::Mat image = imageio::read_image(file.path());
    for (int depth : {8, 16, 32}) {
      const cv::Mat frame = imageio::file_to_host(image, depth);
      imageio::host_to_file(frame);
    }
  } catch (const imageio::ImageFileError&) {
    // Refused with the file layer's message: what a corrupt file should get.
  } catch (const std::exception& e) {
    return std::string("escaped the reader: ") + e.what();
  }
  return "";
}

}  // namespace fuzz
}  // namespace solvane
