/*
 * Holds the process-wide pixel limit in an atomic so that it can be set and read from any thread.
 * It checks declared sizes against that limit and flattens library messages to one line.
 */
#include "image_limits.h"

#include <atomic>
#include <cctype>
#include <stdexcept>

namespace solvane::imageio {
namespace {

std::atomic<std::uint64_t> g_max_pixels{kDefaultMaxImagePixels};

}  // namespace

void set_max_image_pixels(std::uint64_t pixels) {
  g_max_pixels = pixels;
}

std::uint64_t max_image_pixels() {
  return g_max_pixels;
}

void check_image_size(std::uint64_t width, std::uint64_t height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) throw std::runtime_error("the image is empty (" + size + ")");
  // With each side at most 2^20, the product is at most 2^40 and fits in 64 bits.
  const std::uint64_t limit = max_image_pixels();
  // Width and height are checked first so that their product cannot overflow.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > limit)
    throw std::runtime_error(size + " pixels declared, above the limit of " +
                             std::to_string(limit) + " pixels");
}

// Leading whitespace is dropped, runs collapse to one space, and trailing spaces and full stops
// go: "  bad\n  data.\n" gives "bad data".
std::string one_line(const std::string& message) {
  std::string line;
  for (char c : message) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

}  // namespace solvane::imageio
