// The demo gallery: example inputs drawn by the project, and previews and a labelled contact
// sheet of what the effect made of them.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace solvane::gallery {

// The size of every example input, preview and sheet cell: small enough to commit.
const cv::Size kFrameSize(320, 180);

// Writes the example inputs into folder: logo.png (8-bit RGBA, a logo-like shape), text.png
// (16-bit RGBA, thick text) and blob.exr (32-bit float RGBA, a soft-edged blob).
void write_inputs(const std::string& folder);

// Any accepted image file as 8-bit BGRA for display: 16-bit and float values are scaled to 8 bits
// (float clamped to 0..1), a missing alpha is full.
cv::Mat display_bgra(const std::string& path);

struct SheetCell {
  std::string image;  // any accepted file
  std::string title;
  std::string caption;
};

// Cells of kFrameSize over a checkerboard (so transparency shows), each labelled beneath with
// its title and caption, columns per row.
cv::Mat contact_sheet(const std::vector<SheetCell>& cells, int columns);

}  // namespace solvane::gallery
