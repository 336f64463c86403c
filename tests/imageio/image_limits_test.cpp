// The command's image limits: the side limit and the pixel limit, at and just past each, and
// the process's own limit, which only the fuzzers lower.
#include "image_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "pixel_limit.h"

namespace solvane::imageio {
namespace {

TEST(ImageLimits, TheCommandsLimitsAtAndPastEachEdge) {
  ASSERT_EQ(max_image_pixels(), kDefaultMaxImagePixels);
  struct Case {
    std::uint64_t width;
    std::uint64_t height;
    bool accepted;
  };
  const std::uint64_t side = kMaxImageSide;
  const Case cases[] = {
      {1, 1, true},
      {16384, 16384, true},   // exactly the pixel limit
      {16384, 16385, false},  // one row past it
      {side, 256, true},      // the side limit, within the pixel limit
      {side + 1, 1, false},   // one column past the side limit
      {1, side + 1, false},   // one row past it
      {std::uint64_t{1} << 40, std::uint64_t{1} << 40, false},  // a product past 2^64
      {0, 5, false},
      {5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.accepted)
      EXPECT_NO_THROW(check_image_size(c.width, c.height));
    else
      EXPECT_THROW(check_image_size(c.width, c.height), std::runtime_error);
  }
}

// The fuzzers' lower limit counts pixels only: a side up to the pixel count still passes.
TEST(ImageLimits, ALoweredLimitCountsPixels) {
  const testing::PixelLimit limit(std::uint64_t{1} << 16);
  EXPECT_NO_THROW(check_image_size(256, 256));
  EXPECT_NO_THROW(check_image_size(std::uint64_t{1} << 16, 1));
  EXPECT_THROW(check_image_size(257, 256), std::runtime_error);
  EXPECT_THROW(check_image_size(kMaxImageSide, 1), std::runtime_error);
}

}  // namespace
}  // namespace solvane::imageio
