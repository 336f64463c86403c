// Rows of a host image as OpenCV views, for library calls that read or write the host's pixels
// in place.
//
// A view of several rows needs them stored top row first, a whole number of elements apart. A
// host may store rows bottom first (negative rowbytes) or, misbehaving, at a stride that is not;
// then each view holds a single row, which needs no stride at all.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "pf_world.h"
#include "row_bands.h"

namespace solvane {

// Rows [first, end) of world as a view of type (pixels of the world's size).
inline cv::Mat world_rows(const PF_EffectWorld& world, int type, int first, int end) {
  char* top = static_cast<char*>(world.data) + std::int64_t{first} * world.rowbytes;
  const std::size_t step =
      end - first == 1 ? std::size_t{cv::Mat::AUTO_STEP} : static_cast<std::size_t>(world.rowbytes);
  return cv::Mat(end - first, world.width, type, top, step);
}

// Calls op(first, end, view) with views of type over rows [first, end) of world that together
// cover all its rows, possibly several at once on OpenCV's workers.
template <typename Op>
void for_world_views(const PF_EffectWorld& world, int type, const Op& op) {
  const bool spans = world.rowbytes > 0 && world.rowbytes % CV_ELEM_SIZE1(type) == 0;
  for_row_bands(world.height, [&](int first, int end) {
    const int rows = spans ? end - first : 1;
    for (int y = first; y < end; y += rows) op(y, y + rows, world_rows(world, type, y, y + rows));
  });
}

}  // namespace solvane
