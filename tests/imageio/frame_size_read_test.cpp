// Frames of more pixels than the image reader's fuzzer lets through (2^16, to keep it fast):
// every reader's layouts at 320 x 240, in files written by ImageMagick, libtiff's tiffcp and the
// OpenEXR library, read as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image_file.h"
#include "image_fixtures.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The product is 76800, above 65536, so these frames are larger than any the fuzzer's reads cover.
static_assert(kWidth * kHeight > (1 << 16), "above the fuzzer's pixel limit");

using FrameSizeRead = testing::ScratchDirTest;

// Blue, green, red, alpha of every depth the files hold, varied across the whole frame.
cv::Mat pattern(int depth) {
  cv::Mat image(kHeight, kWidth, CV_MAKETYPE(depth, 4));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 4; ++c) {
        // v runs over 0 to 255, stepping 7 per column, 13 per row and 61 per channel, so
        // neighbours and channels differ; for example x=1, y=0, c=1 gives 68.
        const int v = (x * 7 + y * 13 + c * 61) % 256;
        switch (depth) {
          case CV_8U:
            image.ptr<std::uint8_t>(y)[x * 4 + c] = static_cast<std::uint8_t>(v);
            break;
          case CV_16U:
            // Multiplying by 257 spreads 0 to 255 over the 16-bit range (255 * 257 = 65535), and x
            // % 3 varies the low byte from column to column.
            image.ptr<std::uint16_t>(y)[x * 4 + c] = static_cast<std::uint16_t>(v * 257 + x % 3);
            break;
          default:
            // Floats run from -1 to 255/64 - 1 = 2.984375 in steps of 1/64, so values outside 0 to
            // 1 are read back too.
            image.ptr<float>(y)[x * 4 + c] = static_cast<float>(v) / 64.0f - 1.0f;
        }
      }
  return image;
}

// Type, size and every sample must match; a NORM_INF of 0 means no sample differs at all.
void expect_same(const cv::Mat& got, const cv::Mat& want) {
  ASSERT_EQ(got.type(), want.type());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
}

struct Rewrite {
  const char* name;
  int depth;
  std::vector<std::string> command;  // the tool and its options; the input and output follow
  // The output name; its extension also names the input file, so both are the same format.
  const char* output;
};

TEST_F(FrameSizeRead, FilesRewrittenByOtherPrograms) {
  const Rewrite rewrites[] = {
      {"PNG 16-bit RGBA interlaced",
       CV_16U,
       {"convert", "-interlace", "PNG", "-define", "png:format=png64"},
       "out.png"},
      {"PNG 8-bit RGBA", CV_8U, {"convert", "-define", "png:format=png32"}, "out.png"},
      {"TIFF 16-bit tiles, Deflate",
       CV_16U,
       {"tiffcp", "-t", "-w", "48", "-l", "32", "-c", "zip"},
       "out.tif"},
      {"TIFF 8-bit separate planes, LZW",
       CV_8U,
       {"tiffcp", "-p", "separate", "-c", "lzw"},
       "out.tif"},
      {"TIFF float big-endian strips", CV_32F, {"tiffcp", "-B", "-r", "7"}, "out.tif"},
      {"TIFF float strips, predictor 3", CV_32F, {"tiffcp", "-r", "7", "-c", "zip:3"}, "out.tif"},
  };
  for (const Rewrite& r : rewrites) {
    SCOPED_TRACE(r.name);
    const cv::Mat image = pattern(r.depth);
    // substr(3) of "out.png" is ".png", so the input becomes "in.png".
    const std::string in = path("in" + std::string(r.output).substr(3));  // the same format
    testing::write_test_image(in, image);
    std::vector<std::string> args = r.command;
    args.push_back(in);
    args.push_back(path(r.output));
    // A non-zero exit status stops this case, because the reader would have no file to read.
    ASSERT_EQ(testing::run_tool(args), 0) << args[0] << " is needed (make deps)";
    expect_same(read_image(path(r.output)), image);
  }
}

// Within the display window x and y are non-negative, so each value is a multiple of 1/16 from -1
// to 2.9375, which half holds exactly.
float value(int x, int y, int c) {
  return static_cast<float>((x * 3 + y * 5 + c * 7) % 64) / 16.0f - 1.0f;
}

TEST_F(FrameSizeRead, OpenExrTilesAcrossTheFrame) {
  testing::ExrFixture exr;
  const int display[4] = {0, 0, kWidth - 1, kHeight - 1};
  // The data window crosses every edge of the display window; only the part inside the frame is
  // compared.
  const int data[4] = {-5, -3, kWidth + 10, kHeight + 7};
  std::copy(display, display + 4, exr.display);
  std::copy(data, data + 4, exr.data);
  exr.type = Imf::HALF;
  exr.tiled = true;
  // 64-pixel tiles over a 336 x 251 data window, so many tiles are read, some of them cut off by
  // its edges.
  exr.tile = 64;
  exr.compression = Imf::PIZ_COMPRESSION;
  testing::write_exr_fixture(path("in.exr"), exr, value);
  cv::Mat want(kHeight, kWidth, CV_32FC4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      want.at<cv::Vec4f>(y, x) = {value(x, y, 2), value(x, y, 1), value(x, y, 0), value(x, y, 3)};
  expect_same(read_image(path("in.exr")), want);
}

}  // namespace
}  // namespace solvane::imageio
