// solvane_gallery: the steps of the demo gallery that need OpenCV; scripts/render-gallery runs
// them around the renders.
//
//   solvane_gallery inputs FOLDER
//   solvane_gallery preview IMAGE OUT.png
//   solvane_gallery sheet OUT.png COLUMNS (IMAGE TITLE CAPTION)...
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "gallery.h"
#include "image_codecs.h"

namespace {

constexpr int kUsage = 2;

int usage() {
  std::fputs(
      "usage: solvane_gallery inputs FOLDER\n"
      "       solvane_gallery preview IMAGE OUT.png\n"
      "       solvane_gallery sheet OUT.png COLUMNS (IMAGE TITLE CAPTION)...\n",
      stderr);
  return kUsage;
}

// The gallery is committed, so its PNGs take the smallest encoding rather than the fastest.
void write_small_png(const std::string& path, const cv::Mat& image) {
  solvane::sys::write_file_atomically(path, [&](const std::string& temp) {
    solvane::imageio::write_png(temp, image, solvane::imageio::PngEncoding::SMALLEST);
  });
}

int preview(const std::string& image, const std::string& out) {
  cv::Mat bgra = solvane::gallery::display_bgra(image);
  if (bgra.size() != solvane::gallery::kFrameSize)
    cv::resize(bgra, bgra, solvane::gallery::kFrameSize, 0, 0, cv::INTER_AREA);
  write_small_png(out, bgra);
  return 0;
}

int sheet(const std::vector<std::string>& args) {
  const int columns = std::atoi(args[3].c_str());
  if (columns < 1 || (args.size() - 4) % 3 != 0) return usage();
  std::vector<solvane::gallery::SheetCell> cells;
  for (size_t i = 4; i < args.size(); i += 3) cells.push_back({args[i], args[i + 1], args[i + 2]});
  cv::Mat sheet;
  cv::cvtColor(solvane::gallery::contact_sheet(cells, columns), sheet, cv::COLOR_BGR2BGRA);
  write_small_png(args[2], sheet);
  return 0;
}

int dispatch(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  if (command == "inputs" && args.size() == 3) {
    solvane::gallery::write_inputs(args[2]);
    return 0;
  }
  if (command == "preview" && args.size() == 4) return preview(args[2], args[3]);
  if (command == "sheet" && args.size() >= 4) return sheet(args);
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return dispatch(std::vector<std::string>(argv, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solvane_gallery: %s\n", e.what());
    return 1;
  }
}
