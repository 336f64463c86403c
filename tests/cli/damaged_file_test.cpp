// Damaged, truncated, oversized and unsupported input files through the real binary: each gives
// exit status 2 and one line naming the file and the reason, and nothing is written. A file
// whose only damage is in an ancillary chunk renders, and no library warning reaches stderr.
// Files that declare 2 GB of data in a few hundred bytes cost no more than their bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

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

Bytes little_endian_bytes(std::uint32_t v, int bytes) {
  Bytes out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// A 10 x 6 RGB TIFF of one Deflate strip, little-endian, written byte by byte so that it can
// declare what libtiff's writer never would: a strip of `strip_bytes` (0: its real size) and
// one more directory entry (tag, type, count, value), if `extra` has a tag.
struct TiffEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
Bytes crafted_tiff(std::uint32_t strip_bytes, const TiffEntry& extra) {
  const Bytes raw(10 * 6 * 3, '\x80');
  Bytes strip(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf size = static_cast<uLongf>(strip.size());
  compress(reinterpret_cast<Bytef*>(strip.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  strip.resize(size);
  const auto strip_size = static_cast<std::uint32_t>(size);
  constexpr std::uint16_t kShort = 3, kLong = 4;
  std::vector<TiffEntry> entries = {
      {256, kShort, 1, 10},                                     // ImageWidth
      {257, kShort, 1, 6},                                      // ImageLength
      {258, kShort, 1, 8},                                      // BitsPerSample
      {259, kShort, 1, 8},                                      // Compression: Deflate
      {262, kShort, 1, 2},                                      // Photometric: RGB
      {273, kLong, 1, 8},                                       // StripOffsets
      {277, kShort, 1, 3},                                      // SamplesPerPixel
      {278, kShort, 1, 6},                                      // RowsPerStrip
      {279, kLong, 1, strip_bytes ? strip_bytes : strip_size},  // StripByteCounts
  };
  if (extra.tag != 0) entries.push_back(extra);
  std::sort(entries.begin(), entries.end(),
            [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  Bytes tiff = "II*" + Bytes(1, '\0') + little_endian_bytes(8 + strip_size, 4) + strip;
  tiff += little_endian_bytes(static_cast<std::uint32_t>(entries.size()), 2);
  for (const TiffEntry& e : entries)
    tiff += little_endian_bytes(e.tag, 2) + little_endian_bytes(e.type, 2) +
            little_endian_bytes(e.count, 4) +
            little_endian_bytes(e.value, e.type == kShort ? 2 : 4) +
            (e.type == kShort ? Bytes(2, '\0') : Bytes());
  return tiff + little_endian_bytes(0, 4);  // no next directory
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
               testing::png_chunk(
                   "IHDR", big_endian_bytes(100000) + big_endian_bytes(100000) + ihdr.substr(8)));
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
  Bytes text = testing::png_chunk("tEXt", Bytes("Comment\0damaged", 15));
  text[text.size() - 1] ^= 0x01;  // a wrong CRC
  Bytes damaged = png.substr(0, idat);
  for (int i = 0; i < 40; ++i) damaged += text;  // many warnings' worth
  write("ancillary.png", damaged + png.substr(idat));
  const auto run = render("ancillary.png", "out.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(path("out.png")));
}

// The command in a shell that first limits its data segment (heap and private writable
// mappings: what an allocation takes) to 512 MB, a quarter of what each file declares. Unlike
// the address space, it leaves out what glibc reserves for each thread's arena, so the renders
// fit on a machine of many cores too. AddressSanitizer's shadow counts as data, so under it the
// limit is its allocator's: no allocation above 512 MB, the cost at stake being one allocation
// of the declared size.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit =
    "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=512:allocator_may_return_null=1\" "
    "exec \"$@\"";
#else
constexpr const char* kMemoryLimit = "ulimit -d 524288 && exec \"$@\"";
#endif

TEST_F(DamagedFile, DeclaredSizesCostOnlyTheirBytes) {
  const Bytes png = read("good.png");
  const size_t idat = find_chunk(png, "IDAT");
  // A chunk's header declaring `length` bytes, and a few of them, before the image data.
  const auto declaring = [&](const Bytes& type, std::uint32_t length, const Bytes& start) {
    return png.substr(0, idat) + big_endian_bytes(length) + type + start + png.substr(idat);
  };
  constexpr std::uint32_t k2GB = 0x7fffffff;  // the most a PNG chunk can declare
  Bytes idat_2gb = png;
  idat_2gb.replace(idat, 4, big_endian_bytes(k2GB));
  const Bytes exr = read("good.exr");
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;  // nullptr: the file reads, what it declares is ignored
  };
  const Case cases[] = {
      {"text.png", declaring("tEXt", k2GB, Bytes("Comment\0", 8)),
       "tEXt chunk declares 2147483647 bytes, past the end of the file"},
      // The length the reader's fuzzer found: four letters of text ("enWo") read as one.
      {"ztxt.png", declaring("zTXt", 1701730159, Bytes("Title\0\0x\x9c", 9)),
       "zTXt chunk declares 1701730159 bytes, past the end of the file"},
      {"iccp.png", declaring("iCCP", k2GB, Bytes("icc\0\0\x78\x9c", 7)),
       "iCCP chunk declares 2147483647 bytes, past the end of the file"},
      {"unknown.png", declaring("unKn", k2GB, "data"),
       "unKn chunk declares 2147483647 bytes, past the end of the file"},
      {"idat.png", idat_2gb, "IDAT chunk declares 2147483647 bytes, past the end of the file"},
      {"strip.tif", crafted_tiff(k2GB, {}), "strip byte count 2147483647"},
      // libtiff leaves out a tag whose value lies past the end; the pixels are all there.
      {"description.tif", crafted_tiff(0, {270, 2, k2GB, 8}), nullptr},  // ASCII
      {"icc.tif", crafted_tiff(0, {34675, 7, k2GB, 8}), nullptr},        // bytes
      {"attribute.exr",
       exr.substr(0, 8) + Bytes("comment\0string\0\xff\xff\xff\x7f", 19) + exr.substr(8),
       "attribute 'comment' runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.bytes);
    const std::set<std::string> before = entries();
    const auto run = testing::run_process(
        "/bin/sh", {"-c", kMemoryLimit, "sh", SOLVANE_CLI, "render", path(c.name), path("out.png")},
        dir_.string());
    if (c.reason == nullptr) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(fs::exists(path("out.png")));
      fs::remove(path("out.png"));
      continue;
    }
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err.rfind("solvane: cannot read '" + path(c.name) + "': ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(entries(), before);
  }
}

}  // namespace
}  // namespace solvane
