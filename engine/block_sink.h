// Where a blur hands its result: blocks of the blurred plane, each with the place of its top-left
// value in the plane, after a signal that the blur can run.
#pragma once

#include <functional>
#include <opencv2/core.hpp>

namespace solvane {

// Takes one block. Workers may call it at once, never twice for the same place; the block's
// values are valid only during the call.
using BlockSink = std::function<void(cv::Point origin, const cv::Mat& block)>;

struct BlurSink {
  // Called once, when the blur holds all the working memory it needs, before it changes its
  // plane or hands over a block: what the caller must not do for a blur that raises (a blur
  // raises when its memory cannot be had) goes here.
  std::function<void()> ready;
  BlockSink block;
};

// Hands plane to sink as it is, in bands of rows on every worker: the blur of a side of 1, and
// the last pass of a kernel one row high.
void emit_plane(const cv::Mat& plane, const BlockSink& sink);

}  // namespace solvane
