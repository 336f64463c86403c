// The PNG image data compressed in bands: whatever the number of bands, it is one valid zlib
// stream (zlib checks its Adler-32) holding every row, Sub-filtered, and the file it goes into
// reads back the same through libpng here and through ImageMagick.
#include "png_bands.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "image_codecs.h"
#include "image_file.h"
#include "image_fixtures.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

using PngBands = testing::ScratchDirTest;

std::vector<unsigned char> inflate_all(const std::vector<unsigned char>& stream, size_t size) {
  std::vector<unsigned char> out(size + 1);  // one spare byte: more data than rows shows
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
  out.resize(length);
  return out;
}

TEST_F(PngBands, EveryBandCountGivesOneStreamOfTheSameRows) {
  for (int depth : {CV_8U, CV_16U}) {
    // Rows for five bands and a remainder; random samples barely compress, so one band's output
    // outgrows the first output buffer.
    cv::Mat bgra(333, 401, CV_MAKETYPE(depth, 4));
    cv::randu(bgra, 0, depth == CV_8U ? 256 : 65536);
    const size_t row = 1 + bgra.cols * 4 * bgra.elemSize1();
    const std::vector<unsigned char> one =
        inflate_all(png_image_data(bgra, 1, Z_RLE, 1), row * bgra.rows);
    ASSERT_EQ(one.size(), row * bgra.rows);
    for (int y = 0; y < bgra.rows; ++y) ASSERT_EQ(one[y * row], 1) << "row " << y << " is not Sub";
    for (int bands : {2, 3, 5, 64}) {
      SCOPED_TRACE(bands);
      EXPECT_EQ(inflate_all(png_image_data(bgra, 1, Z_RLE, bands), row * bgra.rows), one);
    }
  }
}

TEST_F(PngBands, WrittenFileReadsBackHereAndInImageMagick) {
  for (int depth : {CV_8U, CV_16U}) {
    SCOPED_TRACE(depth);
    cv::Mat bgra(300, 37, CV_MAKETYPE(depth, 4));
    cv::randu(bgra, 0, depth == CV_8U ? 256 : 65536);
    write_png(path("out.png"), bgra);
    EXPECT_EQ(cv::norm(read_image(path("out.png")), bgra, cv::NORM_INF), 0.0);
    // ImageMagick decodes it with its own settings into a 16-bit PAM; compare its samples.
    ASSERT_EQ(
        testing::run_tool({"convert", path("out.png"), "-depth", "16", "pam:" + path("out.pam")}),
        0);
    std::ifstream pam(path("out.pam"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(pam)), {});
    const size_t pixels = text.find("ENDHDR\n") + 7;
    ASSERT_EQ(text.size() - pixels, static_cast<size_t>(bgra.total()) * 8);
    const int scale = depth == CV_8U ? 257 : 1;
    for (int y = 0; y < bgra.rows; ++y)
      for (int x = 0; x < bgra.cols; ++x)
        for (int c = 0; c < 4; ++c) {
          const size_t at = pixels + ((static_cast<size_t>(y) * bgra.cols + x) * 4 + c) * 2;
          const int v =
              static_cast<unsigned char>(text[at]) << 8 | static_cast<unsigned char>(text[at + 1]);
          const int from = c < 3 ? 2 - c : 3;  // RGBA in the file, BGRA in the image
          const int want =
              depth == CV_8U ? bgra.at<cv::Vec4b>(y, x)[from] : bgra.at<cv::Vec4w>(y, x)[from];
          ASSERT_EQ(v, want * scale) << x << "," << y << " " << c;
        }
  }
}

}  // namespace
}  // namespace solvane::imageio
