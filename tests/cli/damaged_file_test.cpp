// Damaged, truncated, oversized and unsupported input files through the real binary: each gives
// exit status 2 and one line naming the file and the reason, and nothing is written. A file
// whose only damage is in an ancillary chunk renders, and no library warning reaches stderr.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "image_fixtures.h"
#include "run_process.h"
#include "scratch_dir.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

class DamagedFile : public testing::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    cv::Mat image(12, 16, CV_8UC4);
    cv::randu(image, 0, 256);
    testing::write_test_image(path("good.png"), image);
    testing::write_test_image(path("good.tif"), image);
    cv::Mat real;
    image.convertTo(real, CV_32F, 1 / 255.0);
    testing::write_test_image(path("good.exr"), real);
  }
  Bytes read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }
  testing::ProcessResult render(const std::string& input, const std::string& output) const {
    return testing::run_process(SOLVANE_CLI, {"render", path(input), path(output)}, dir_.string());
  }
};

std::uint32_t big_endian(const Bytes& bytes, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

Bytes big_endian_bytes(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG chunk with its length and a correct CRC.
Bytes chunk(const Bytes& type, const Bytes& data) {
  const Bytes body = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return big_endian_bytes(static_cast<std::uint32_t>(data.size())) + body + big_endian_bytes(crc);
}

// The offset of the first chunk of a type (its length field).
size_t find_chunk(const Bytes& png, const Bytes& type) {
  size_t at = 8;
  while (at + 8 <= png.size() && png.compare(at + 4, 4, type) != 0) at += 12 + big_endian(png, at);
  return at;
}

TEST_F(DamagedFile, RefusedInOneLineWithNothingWritten) {
  const Bytes png = read("good.png");
  const Bytes tif = read("good.tif");
  const Bytes exr = read("good.exr");
  const size_t idat = find_chunk(png, "IDAT");
  Bytes bad_crc = png;
  bad_crc[idat + 9] ^= 0x55;  // a byte of the compressed pixels; the CRC no longer matches
  Bytes huge = png;
  const Bytes ihdr = png.substr(16, 13);
  huge.replace(8, 25,
               chunk("IHDR", big_endian_bytes(100000) + big_endian_bytes(100000) + ihdr.substr(8)));
  // A string attribute declaring 2 GB (size 0x7ffffff0, little-endian) in a file of 400 bytes.
  const Bytes huge_attribute =
      exr.substr(0, 8) + Bytes("comment\0string\0\xf0\xff\xff\x7f", 19) + exr.substr(8);
  Bytes bad_tiff_header = tif;
  bad_tiff_header[4] = '\x7f';  // the first directory's offset, now past the end
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty.png", "", "not a PNG, TIFF or OpenEXR file"},
      {"signature.png", png.substr(0, 8), "the PNG cannot be decoded"},
      {"half.png", png.substr(0, png.size() / 2), "the PNG cannot be decoded"},
      {"crc.png", bad_crc, "the PNG cannot be decoded"},
      {"huge.png", huge, "100000x100000 pixels declared, above the limit"},
      {"header.tif", tif.substr(0, 8), "the TIFF cannot be opened"},
      {"directory.tif", bad_tiff_header, "the TIFF cannot be opened"},
      {"half.tif", tif.substr(0, tif.size() / 2), "the TIFF cannot be"},
      {"header.exr", exr.substr(0, 20), "the OpenEXR file cannot be decoded"},
      {"half.exr", exr.substr(0, exr.size() / 2), "the OpenEXR file cannot be decoded"},
      {"attribute.exr", huge_attribute, "attribute 'comment' runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.bytes);
    const std::set<std::string> before = entries();
    const auto run = render(c.name, "out.png");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("solvane: cannot read '" + path(c.name) + "': ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(entries(), before);
  }
}

TEST_F(DamagedFile, DamagedAncillaryChunkRendersWithoutNoise) {
  const Bytes png = read("good.png");
  const size_t idat = find_chunk(png, "IDAT");
  Bytes text = chunk("tEXt", Bytes("Comment\0damaged", 15));
  text[text.size() - 1] ^= 0x01;  // a wrong CRC
  Bytes damaged = png.substr(0, idat);
  for (int i = 0; i < 40; ++i) damaged += text;  // many warnings' worth
  write("ancillary.png", damaged + png.substr(idat));
  const auto run = render("ancillary.png", "out.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(path("out.png")));
}

}  // namespace
}  // namespace solvane
