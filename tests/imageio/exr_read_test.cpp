// OpenEXR reading: the display window is the frame. A data window inside it, crossing it or
// outside it is placed at its position, with transparent black around it; half and float,
// scanline and tiled files and grey (Y) files read as stored. Headers the library would trust
// into large allocations are refused before it reads them.
#include <ImfThreading.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "image_file.h"
#include "image_file_error.h"
#include "image_fixtures.h"
#include "pixel_limit.h"
#include "scratch_dir.h"
#include "system.h"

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

// A header holding one attribute of every type the library knows, written by the library:
// the file reads as without them, and the header walk reaches the data window past all of
// them (a lowered limit refuses the window by its size, which it can only have read there).
TEST_F(ExrRead, HeadersWithEveryAttributeType) {
  for (const bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled" : "scanlines");
    ExrFixture exr;
    exr.tiled = tiled;
    write_exr_fixture(path("plain.exr"), exr, value);
    exr.more_attributes = testing::add_every_attribute_type;
    write_exr_fixture(path("every.exr"), exr, value);
    const cv::Mat plain = read_image(path("plain.exr"));
    const cv::Mat every = read_image(path("every.exr"));
    ASSERT_EQ(every.size(), plain.size());
    EXPECT_EQ(cv::norm(every, plain, cv::NORM_INF), 0.0);
    const testing::PixelLimit limit(16);
    try {
      read_image(path("every.exr"));
      ADD_FAILURE() << "read above the pixel limit";
    } catch (const ImageFileError& e) {
      EXPECT_NE(std::string(e.what()).find("the data window: 8x6 pixels declared"),
                std::string::npos)
          << e.what();
    }
  }
}

using Bytes = std::string;

Bytes little_endian(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

Bytes attribute(const Bytes& name, const Bytes& type, std::uint32_t size, const Bytes& value) {
  return name + '\0' + type + '\0' + little_endian(size) + value;
}

// Headers that declare more than a file of a few hundred bytes holds, or windows and tiles
// past the limits: the library would allocate (a string's 2 GB also cleared) before failing.
TEST_F(ExrRead, HeadersThatWouldMakeTheLibraryAllocate) {
  ExrFixture scanlines;
  write_exr_fixture(path("scanlines.exr"), scanlines, value);
  ExrFixture tiles;
  tiles.tiled = true;
  write_exr_fixture(path("tiles.exr"), tiles, value);
  const auto bytes_of = [&](const char* name) {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  };
  const Bytes good = bytes_of("scanlines.exr");
  const Bytes good_tiles = bytes_of("tiles.exr");
  constexpr std::uint32_t k2GB = 0x7ffffff0;
  // Attributes go in after the magic number and the version.
  const auto with = [&](const Bytes& file, const Bytes& attributes) {
    return file.substr(0, 8) + attributes + file.substr(8);
  };
  // A box or tile description's value, in place.
  const auto with_value = [&](const Bytes& file, const Bytes& head, const Bytes& value) {
    Bytes out = file;
    const size_t at = out.find(head);
    EXPECT_NE(at, Bytes::npos) << head;
    return at == Bytes::npos ? out : out.replace(at + head.size() + 4, value.size(), value);
  };
  const Bytes one_channel = Bytes("X\0", 2) + Bytes(16, '\1') + Bytes(1, '\0');
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"a string of 2 GB", with(good, attribute("comment", "string", k2GB, "")),
       "attribute 'comment' runs past the end of the file"},
      {"an unknown type of 2 GB", with(good, attribute("junk", "weird", k2GB, "")),
       "attribute 'junk' runs past the end of the file"},
      {"a string vector of 2 GB", with(good, attribute("views", "stringvector", k2GB, "")),
       "attribute 'views' runs past the end of the file"},
      // The library reads a channel list to its empty name, whatever size it declares: a walk
      // by declared sizes would end the header inside it and miss the string after it.
      {"a channel list declaring one byte, then a string of 2 GB",
       with(good, attribute("aList", "chlist", 1, one_channel) +
                      attribute("comment", "string", k2GB, "")),
       "attribute 'comment' runs past the end of the file"},
      {"a data window of 20000 x 20000",
       with_value(
           good, Bytes("dataWindow\0box2i\0", 17),
           little_endian(0) + little_endian(0) + little_endian(19999) + little_endian(19999)),
       "the data window: 20000x20000 pixels declared, above the limit"},
      {"tiles of 20000 x 20000",
       with_value(good_tiles, Bytes("tiles\0tiledesc\0", 15),
                  little_endian(20000) + little_endian(20000)),
       "a tile: 20000x20000 pixels declared, above the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path("in.exr"), std::ios::binary) << c.file;
    try {
      read_image(path("in.exr"));
      ADD_FAILURE() << "read";
    } catch (const ImageFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // Refused before the library allocated: the string alone would have been 2 GB.
  EXPECT_LT(sys::peak_resident_mb(), 512);
}

}  // namespace
}  // namespace solvane::imageio
