// PNGs at the size the reader's limits exist for, written by ImageMagick, still read: a frame of
// 16384 x 16384 pixels (the pixel limit exactly) and a frame carrying a 1 MB ICC profile. Run by
// `make test-large` (not in CI): ImageMagick takes about 4 GB and minutes to draw the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image_file.h"
#include "image_fixtures.h"
#include "image_limits.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

class LargeImageRead : public testing::ScratchDirTest {
 protected:
  // Debian's ImageMagick policy refuses frames above 16K pixels a side or 128 megapixels, and
  // keeps larger ones on disk within 1 GiB: a policy of this test's own raises those.
  void SetUp() override {
    ScratchDirTest::SetUp();
    std::ofstream(path("policy.xml"))
        << "<policymap>\n"
           "  <policy domain=\"resource\" name=\"width\" value=\"32KP\"/>\n"
           "  <policy domain=\"resource\" name=\"height\" value=\"32KP\"/>\n"
           "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
           "  <policy domain=\"resource\" name=\"memory\" value=\"3GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"map\" value=\"4GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"disk\" value=\"4GiB\"/>\n"
           "</policymap>\n";
    setenv("MAGICK_CONFIGURE_PATH", dir_.c_str(), 1);
  }
  void convert(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"convert"};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_EQ(testing::run_tool(command), 0) << "ImageMagick's convert is needed (make deps)";
  }
};

TEST_F(LargeImageRead, FrameAtThePixelLimit) {
  constexpr int kSide = 16384;
  ASSERT_EQ(std::uint64_t{kSide} * kSide, kDefaultMaxImagePixels);
  convert(
      {"-size", "16384x16384", "gradient:black-white", "-depth", "8", "png:" + path("big.png")});
  const cv::Mat image = read_image(path("big.png"));
  ASSERT_EQ(image.size(), cv::Size(kSide, kSide));
  ASSERT_EQ(image.type(), CV_8UC1);  // ImageMagick writes the grey ramp as 8-bit grey
  // Black at the top, white at the bottom, each row one grey, never darker than the row above.
  int wrong_rows = 0;
  for (int y = 0; y < kSide; ++y) {
    const std::uint8_t* row = image.ptr<std::uint8_t>(y);
    const bool flat = std::all_of(row, row + kSide, [&](std::uint8_t v) { return v == row[0]; });
    const bool rising = y == 0 || row[0] >= image.ptr<std::uint8_t>(y - 1)[0];
    if ((!flat || !rising) && ++wrong_rows <= 5) ADD_FAILURE() << "row " << y;
  }
  EXPECT_EQ(wrong_rows, 0);
  EXPECT_EQ(image.at<std::uint8_t>(0, 0), 0);
  EXPECT_EQ(image.at<std::uint8_t>(kSide - 1, kSide - 1), 255);
}

// A display profile of `size` bytes: a version 2 header, a tag table of one description, and
// noise to the end, so that it stays about `size` bytes once deflated into the PNG.
std::string icc_profile(std::uint32_t size) {
  std::string icc(size, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) icc[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  const auto put = [&](std::size_t at, const char* text) { icc.replace(at, 4, text, 4); };
  put32(0, size);
  put32(8, 0x02100000);  // version 2.1
  put(12, "mntr");
  put(16, "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  put32(68, 63190);  // the D50 illuminant, s15Fixed16
  put32(72, 65536);
  put32(76, 54061);
  put32(128, 1);  // one tag: its description, at 144
  put(132, "desc");
  put32(136, 144);
  put32(140, 16);
  put(144, "desc");
  put32(152, 1);  // an ASCII description of one character, its zero
  std::mt19937 noise(29);
  for (std::size_t at = 160; at < icc.size(); ++at) icc[at] = static_cast<char>(noise());
  return icc;
}

TEST_F(LargeImageRead, OneMegabyteIccProfile) {
  std::ofstream(path("display.icc"), std::ios::binary) << icc_profile(1 << 20);
  convert({"-size", "64x48", "gradient:red-blue", "-depth", "8", "png:" + path("plain.png")});
  convert({path("plain.png"), "-profile", path("display.icc"), "png:" + path("profiled.png")});
  std::ifstream in(path("profiled.png"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(bytes.find("iCCP"), std::string::npos) << "ImageMagick left the profile out";
  ASSERT_GT(bytes.size(), std::size_t{1} << 20);
  const cv::Mat plain = read_image(path("plain.png"));
  const cv::Mat profiled = read_image(path("profiled.png"));
  ASSERT_EQ(profiled.type(), plain.type());
  ASSERT_EQ(profiled.size(), plain.size());
  EXPECT_EQ(cv::norm(profiled, plain, cv::NORM_INF), 0.0);  // the values as stored
}

}  // namespace
}  // namespace solvane::imageio
