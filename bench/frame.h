// The benchmarks' frame: a UHD layer whose alpha is a realistic shape.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "pf_world.h"

namespace solvane::bench {

// A 3840 x 2160 coverage mask (255 set, 0 clear): overlapping ellipses and a line of thick text,
// about a third of the frame set, with long straight and curved edges and narrow strokes.
cv::Mat shape_mask();

// The mask of the same comp at 1/factor of its size, as a preview layer's alpha would be.
cv::Mat reduced_mask(const cv::Mat& mask, int factor);

// An 8-bit host image over its own pixels, rows packed.
class Frame8 {
 public:
  explicit Frame8(cv::Size size);
  Frame8(const Frame8&) = delete;
  Frame8& operator=(const Frame8&) = delete;
  PF_EffectWorld& world() { return world_; }
  PF_Pixel* row(int y) { return pixels_.data() + std::size_t(y) * world_.width; }

 private:
  std::vector<PF_Pixel> pixels_;
  PF_EffectWorld world_{};
};

// The layer: alpha from the mask, a colour gradient beneath it.
void fill_layer(const cv::Mat& mask, Frame8& layer);

}  // namespace solvane::bench
