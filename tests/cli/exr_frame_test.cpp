// An autocropped OpenEXR frame through the real binary: the output is the whole display window
// (the frame's size and position are kept), written with its data window equal to it.
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <gtest/gtest.h>

#include "image_file.h"
#include "image_fixtures.h"
#include "run_process.h"
#include "scratch_dir.h"

namespace solvane {
namespace {

using ExrFrame = testing::ScratchDirTest;

TEST_F(ExrFrame, AutocroppedFrameKeepsItsDisplayWindow) {
  testing::ExrFixture exr;
  const int display[4] = {0, 0, 63, 47};
  const int data[4] = {10, 8, 49, 39};  // the pixels an autocropping renderer stores
  std::copy(display, display + 4, exr.display);
  std::copy(data, data + 4, exr.data);
  testing::write_exr_fixture(path("in.exr"), exr, [](int, int, int) { return 1.0f; });
  const auto run = testing::run_process(
      SOLVANE_CLI, {"render", path("in.exr"), path("out.exr"), "--in-out", "outside"},
      dir_.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Imf::InputFile out(path("out.exr").c_str());
  const Imath::Box2i window({0, 0}, {63, 47});
  EXPECT_EQ(out.header().displayWindow(), window);
  EXPECT_EQ(out.header().dataWindow(), window);
  // The Outside ramp reaches past the crop: pixels left of the data window are not all clear.
  const cv::Mat image = imageio::read_image(path("out.exr"));
  ASSERT_EQ(image.size(), cv::Size(64, 48));
  double left_alpha = 0;
  for (int y = 8; y <= 39; ++y) left_alpha += image.at<cv::Vec4f>(y, 9)[3];
  EXPECT_GT(left_alpha, 0.0);
}

}  // namespace
}  // namespace solvane
