// A lower pixel limit for the length of a test, the command's restored however the test ends.
#pragma once

#include <cstdint>

#include "image_limits.h"

namespace solvane::testing {

class PixelLimit {
 public:
  explicit PixelLimit(std::uint64_t pixels) { imageio::set_max_image_pixels(pixels); }
  ~PixelLimit() { imageio::set_max_image_pixels(imageio::kDefaultMaxImagePixels); }
  PixelLimit(const PixelLimit&) = delete;
  PixelLimit& operator=(const PixelLimit&) = delete;
};

}  // namespace solvane::testing
