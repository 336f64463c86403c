// Image files: every accepted format and depth round-trips as stored, formats that cannot hold a
// depth and files that are not accepted are refused, and a refused write leaves nothing behind.
#include "image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image_codecs.h"
#include "image_file_error.h"
#include "image_fixtures.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

namespace fs = std::filesystem;

// path(name) gives a file in the scratch directory and entries() the names found there, so a test
// can check what a write left behind.
class ImageFileTest : public testing::ScratchDirTest {};

// A 5 x 7 four-channel image at the given depth. Floats span -0.5 to 2.0, so values outside [0, 1]
// must survive, and integers cover the full 8- or 16-bit range because randu's upper bound is
// exclusive.
cv::Mat random_bgra(int depth) {
  cv::Mat image(5, 7, CV_MAKETYPE(depth, 4));
  if (depth == CV_32F)
    cv::randu(image, -0.5, 2.0);
  else
    cv::randu(image, 0, depth == CV_8U ? 256 : 65536);
  return image;
}

TEST_F(ImageFileTest, EachFormatKeepsEachDepthItHolds) {
  struct Case {
    const char* name;
    int depth;
  };
  // Includes an upper-case extension and both TIFF spellings. The same type and a largest
  // difference of zero mean no sample was rescaled or clamped.
  const Case cases[] = {{"a.png", CV_8U},   {"b.PNG", CV_16U}, {"c.tif", CV_8U},
                        {"d.tiff", CV_16U}, {"e.tif", CV_32F}, {"f.exr", CV_32F}};
  for (const Case& c : cases) {
    const cv::Mat written = random_bgra(c.depth);
    write_image(path(c.name), written);
    const cv::Mat read = read_image(path(c.name));
    ASSERT_EQ(read.type(), written.type()) << c.name;
    EXPECT_EQ(cv::norm(read, written, cv::NORM_INF), 0.0) << c.name;
  }
}

TEST_F(ImageFileTest, FormatThatCannotHoldTheDepthWritesNothing) {
  struct Case {
    const char* name;
    int depth;
  };
  // The PNG writer must refuse float samples, and the OpenEXR writer must refuse 8- and 16-bit
  // integer samples.
  const Case cases[] = {{"a.png", CV_32F}, {"b.exr", CV_8U}, {"c.exr", CV_16U}};
  for (const Case& c : cases) {
    try {
      write_image(path(c.name), random_bgra(c.depth));
      ADD_FAILURE() << c.name << " was written";
    } catch (const ImageFileError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot hold"), std::string::npos) << e.what();
    }
  }
  // Checked once after every case: no refused write may leave a file in the directory.
  EXPECT_TRUE(entries().empty());
}

TEST_F(ImageFileTest, WriteTheSystemRefusesIsAnImageFileErrorAndLeavesNothing) {
  // A folder in the way of the rename onto the output.
  fs::create_directory(path("taken.png"));
  fs::create_directory(path("taken.png/inside"));
  try {
    write_image(path("taken.png"), random_bgra(CV_8U));
    ADD_FAILURE() << "a refused write was reported as done";
  } catch (const ImageFileError& e) {
    // rfind(prefix, 0) == 0 means the message starts with "cannot write '<path>': ", which the
    // system's reason then follows.
    EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + path("taken.png") + "': ", 0), 0u)
        << e.what();
  }
  // Only the directory that blocked the write remains; nothing written toward the output is left.
  EXPECT_EQ(entries(), std::vector<std::string>{"taken.png"});
}

TEST_F(ImageFileTest, WritersTakeFourChannelsOnly) {
  // Every writer stores RGBA; fewer channels would be read past the image's rows.
  const cv::Mat bgr(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
  // Both write_image and the PNG writer called directly check the channel count, and they throw
  // std::invalid_argument rather than ImageFileError.
  EXPECT_THROW(write_image(path("a.png"), bgr), std::invalid_argument);
  EXPECT_THROW(write_png(path("b.png"), bgr, PngEncoding::SMALLEST), std::invalid_argument);
  EXPECT_TRUE(entries().empty());
}

TEST_F(ImageFileTest, UnknownOutputExtensionIsRefused) {
  // Only the extension of the last path component counts: a name with no extension, a ".png"
  // directory above the file, or ".png" before another suffix are all refused, while case does not
  // matter.
  for (const char* name : {"x.jpg", "x", "dir.png/x", "x.png.bak"})
    EXPECT_THROW(output_format(name), ImageFileError) << name;
  EXPECT_EQ(output_format("x.TIFF"), ImageFormat::TIFF);
}

TEST_F(ImageFileTest, InputsThatAreRefused) {
  // The start of a BMP file: its signature and a plausible header.
  std::ofstream(path("picture.png"), std::ios::binary)
      << std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) << std::string(52, '\0');
  // A file that stops after its first eight bytes, so it is taken for a PNG but has nothing to
  // decode.
  std::ofstream(path("truncated.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
  // A one-channel 32-bit unsigned integer TIFF with no ExtraSamples tag (extra = -1).
  testing::TiffFixture int32;
  int32.bits = 32;
  int32.sample_format = SAMPLEFORMAT_UINT;
  int32.photometric = PHOTOMETRIC_MINISBLACK;
  int32.samples = 1;
  int32.extra = -1;
  testing::write_tiff_fixture(path("int32.tif"), 2, 2, int32, {5, 5, 5, 5});
  struct Case {
    const char* name;
    const char* problem;
  };
  // Each message must name both the file and the problem; "No such file" is the system's wording
  // for a missing path.
  const Case cases[] = {
      {"missing.png", "No such file"},
      {"picture.png", "not a PNG, TIFF or OpenEXR file"},  // a BMP, whatever its name says
      {"truncated.png", "cannot be decoded"},
      {"int32.tif", "32-bit integer samples are not supported"},
  };
  for (const Case& c : cases) {
    try {
      read_image(path(c.name));
      ADD_FAILURE() << c.name << " was read";
    } catch (const ImageFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(path(c.name)), std::string::npos) << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace solvane::imageio
