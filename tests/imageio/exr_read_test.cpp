// OpenEXR reading: the display window is the frame. A data window inside it, crossing it or
// outside it is placed at its position, with transparent black around it; half and float,
// scanline and tiled files and grey (Y) files read as stored.
#include <ImfThreading.h>
#include <gtest/gtest.h>

#include "image_file.h"
#include "image_fixtures.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

using testing::ExrFixture;

using ExrRead = testing::ScratchDirTest;

// A value per pixel and channel that half holds exactly.
float value(int x, int y, int c) {
  return static_cast<float>(((x + 100) * 3 + (y + 100) * 5 + c * 7) % 64) / 16.0f - 1.0f;
}

struct Window {
  const char* name;
  int display[4];
  int data[4];
};

TEST_F(ExrRead, DataWindowIsPlacedInTheDisplayWindow) {
  const Window windows[] = {
      {"equal", {0, 0, 63, 47}, {0, 0, 63, 47}},
      {"inside (an autocropped frame)", {0, 0, 63, 47}, {10, 8, 49, 39}},
      {"crossing every edge", {0, 0, 63, 47}, {-5, -3, 70, 50}},
      {"crossing the left and top", {0, 0, 63, 47}, {-20, -10, 30, 20}},
      {"outside", {0, 0, 63, 47}, {80, 60, 90, 70}},
      {"display not at the origin", {-8, 4, 39, 31}, {-10, 10, 20, 40}},
  };
  struct Storage {
    const char* name;
    Imf::PixelType type;
    bool tiled;
    Imf::Compression compression;
  };
  const Storage storages[] = {{"float scanlines, Zip", Imf::FLOAT, false, Imf::ZIP_COMPRESSION},
                              {"half scanlines, PIZ", Imf::HALF, false, Imf::PIZ_COMPRESSION},
                              {"half tiles, RLE", Imf::HALF, true, Imf::RLE_COMPRESSION},
                              {"float tiles, none", Imf::FLOAT, true, Imf::NO_COMPRESSION}};
  for (const Window& w : windows)
    for (const Storage& s : storages) {
      SCOPED_TRACE(std::string(w.name) + ", " + s.name);
      ExrFixture exr;
      std::copy(w.display, w.display + 4, exr.display);
      std::copy(w.data, w.data + 4, exr.data);
      exr.type = s.type;
      exr.tiled = s.tiled;
      exr.compression = s.compression;
      write_exr_fixture(path("in.exr"), exr, value);
      const cv::Mat image = read_image(path("in.exr"));
      ASSERT_EQ(image.type(), CV_32FC4);
      ASSERT_EQ(image.size(),
                cv::Size(w.display[2] - w.display[0] + 1, w.display[3] - w.display[1] + 1));
      for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
          const int fx = x + w.display[0];
          const int fy = y + w.display[1];
          const bool inside =
              fx >= w.data[0] && fx <= w.data[2] && fy >= w.data[1] && fy <= w.data[3];
          const cv::Vec4f got = image.at<cv::Vec4f>(y, x);
          // File channels R, G, B, A (0 to 3) land in blue, green, red, alpha order.
          const cv::Vec4f want = inside ? cv::Vec4f(value(fx, fy, 2), value(fx, fy, 1),
                                                    value(fx, fy, 0), value(fx, fy, 3))
                                        : cv::Vec4f(0, 0, 0, 0);
          ASSERT_EQ(got, want) << "at " << x << "," << y;
        }
    }
}

TEST_F(ExrRead, ChannelsThatAreMissingOrGrey) {
  struct Case {
    const char* name;
    std::vector<std::string> channels;
    // The expected blue, green, red, alpha from the file's channel values v0, v1, ...
    std::function<cv::Vec4f(const std::vector<float>&)> expect;
  };
  const Case cases[] = {
      {"RGB: full alpha", {"R", "G", "B"}, [](auto v) { return cv::Vec4f(v[2], v[1], v[0], 1); }},
      {"Y: grey, full alpha", {"Y"}, [](auto v) { return cv::Vec4f(v[0], v[0], v[0], 1); }},
      {"Y and A", {"A", "Y"}, [](auto v) { return cv::Vec4f(v[1], v[1], v[1], v[0]); }},
      {"R and A only", {"A", "R"}, [](auto v) { return cv::Vec4f(0, 0, v[1], v[0]); }},
      {"RGBA and others",
       {"A", "B", "G", "R", "Z", "mask"},
       [](auto v) { return cv::Vec4f(v[1], v[2], v[3], v[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExrFixture exr;
    exr.channels = c.channels;
    write_exr_fixture(path("in.exr"), exr, value);
    const cv::Mat image = read_image(path("in.exr"));
    ASSERT_EQ(image.type(), CV_32FC4);
    for (int y = 0; y < image.rows; ++y)
      for (int x = 0; x < image.cols; ++x) {
        std::vector<float> v;
        for (size_t i = 0; i < c.channels.size(); ++i)
          v.push_back(value(x, y, static_cast<int>(i)));
        ASSERT_EQ(image.at<cv::Vec4f>(y, x), c.expect(v)) << "at " << x << "," << y;
      }
  }
  ExrFixture depth_only;
  depth_only.channels = {"Z"};
  write_exr_fixture(path("z.exr"), depth_only, value);
  EXPECT_THROW(read_image(path("z.exr")), std::exception);
}

}  // namespace
}  // namespace solvane::imageio
