// Host images for the engine tests: a PF_EffectWorld over a vector, with padded rows.
#pragma once

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

#include "pf_world.h"

namespace solvane::testing {

// Bytes at the end of each row, beyond the pixels, are filled with this and must stay so.
constexpr std::uint8_t kPaddingByte = 0xA5;

class TestWorld {
 public:
  // depth 8, 16 or 32; every row padding bytes longer than its pixels. Pixels start as fill.
  TestWorld(A_long depth, A_long width, A_long height, A_long padding = 8, std::uint8_t fill = 0)
      : depth_(depth) {
    world_.world_flags = depth == 16 ? PF_WorldFlag_DEEP : 0;
    world_.width = width;
    world_.height = height;
    world_.rowbytes = width * pixel_bytes() + padding;
    world_.extent_hint = PF_LRect{0, 0, width, height};
    bytes_.assign(static_cast<std::size_t>(world_.rowbytes) * (height > 0 ? height : 0),
                  kPaddingByte);
    for (A_long y = 0; y < height; ++y) std::memset(row(y), fill, width * pixel_bytes());
    world_.data = bytes_.data();
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  PF_EffectWorld& world() { return world_; }
  A_long depth() const { return depth_; }
  A_long pixel_bytes() const { return 4 * (depth_ / 8); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // Channel c (0 alpha, 1 red, 2 green, 3 blue) of pixel (x, y), in the depth's own units.
  double get(A_long x, A_long y, int c) const {
    const std::uint8_t* at = row(y) + x * pixel_bytes() + c * (depth_ / 8);
    switch (depth_) {
      case 8:
        return *at;
      case 16: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
      }
      default: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return v;
      }
    }
  }
  void set(A_long x, A_long y, int c, double value) {
    std::uint8_t* at = row(y) + x * pixel_bytes() + c * (depth_ / 8);
    switch (depth_) {
      case 8:
        *at = static_cast<std::uint8_t>(value);
        return;
      case 16: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, sizeof v);
        return;
      }
      default: {
        const auto v = static_cast<float>(value);
        std::memcpy(at, &v, sizeof v);
      }
    }
  }

  // Alpha becomes the depth's full value where mask (8-bit, the world's size) is non-zero, 0
  // elsewhere; the colour channels are left as they are.
  void set_alpha_from(const cv::Mat& mask) {
    const double full = depth_ == 8 ? 255.0 : depth_ == 16 ? 32768.0 : 1.0;
    for (A_long y = 0; y < world_.height; ++y) {
      for (A_long x = 0; x < world_.width; ++x)
        set(x, y, 0, mask.at<std::uint8_t>(y, x) ? full : 0);
    }
  }

  // One channel of every pixel as a double plane.
  cv::Mat channel(int c) const {
    cv::Mat plane(world_.height, world_.width, CV_64F);
    for (A_long y = 0; y < world_.height; ++y) {
      for (A_long x = 0; x < world_.width; ++x) plane.at<double>(y, x) = get(x, y, c);
    }
    return plane;
  }

  // Whether every byte past the pixels of every row still holds kPaddingByte.
  bool padding_intact() const {
    for (A_long y = 0; y < world_.height; ++y) {
      for (A_long i = world_.width * pixel_bytes(); i < world_.rowbytes; ++i) {
        if (row(y)[i] != kPaddingByte) return false;
      }
    }
    return true;
  }

 private:
  std::uint8_t* row(A_long y) {
    return bytes_.data() + static_cast<std::size_t>(y) * world_.rowbytes;
  }
  const std::uint8_t* row(A_long y) const {
    return bytes_.data() + static_cast<std::size_t>(y) * world_.rowbytes;
  }

  A_long depth_;
  std::vector<std::uint8_t> bytes_;
  PF_EffectWorld world_{};
};

}  // namespace solvane::testing
