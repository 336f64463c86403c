// TIFF reading and writing: grey, grey+alpha, RGB and RGBA at 8 and 16-bit integer and 32-bit
// float, in strips or tiles, contiguous or separate planes, compressed or not, with associated
// or unassociated alpha, come back with their values as stored; so do the same files rewritten
// by libtiff's tiffcp. Every TIFF the command writes declares unassociated alpha and reads back
// without a libtiff warning.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <filesystem>

#include "image_file.h"
#include "image_fixtures.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

namespace fs = std::filesystem;
using testing::TiffFixture;

constexpr int kWidth = 19;  // not a multiple of the 16-pixel tiles
constexpr int kHeight = 17;

using TiffFile = testing::ScratchDirTest;

// Samples in the file's order. Alpha is often below the colour values, which premultiplied
// data cannot hold: a reader that unpremultiplies or premultiplies would change them. Pixel
// (1, 0) is the straight-alpha pixel seen in real files: alpha 67, red 209.
std::vector<double> samples_for(const TiffFixture& tiff) {
  std::vector<double> samples;
  const double top = tiff.bits == 8 ? 255 : tiff.bits == 16 ? 65535 : 1.0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int s = 0; s < tiff.samples; ++s) {
        double v = ((x * 29 + y * 67 + s * 101) % 251) / 250.0;
        if (x == 1 && y == 0)
          v = (s + 1 == tiff.samples && tiff.extra >= 0) ? 67 / 255.0 : 209 / 255.0;
        if (tiff.bits == 32) {
          samples.push_back(v * 1.5 - 0.25);  // float keeps values outside 0..1
        } else {
          samples.push_back(std::round(v * top));
        }
      }
  return samples;
}

// The file image the reader must give: blue, green, red order for colour.
double expected(const std::vector<double>& samples, const TiffFixture& tiff, int x, int y, int c) {
  const int colours = tiff.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const int s = c < colours && colours == 3 ? 2 - c : c;
  return samples[(static_cast<size_t>(y) * kWidth + x) * tiff.samples + s];
}

double value_at(const cv::Mat& image, int x, int y, int c) {
  const int i = x * image.channels() + c;
  switch (image.depth()) {
    case CV_8U:
      return image.ptr<std::uint8_t>(y)[i];
    case CV_16U:
      return image.ptr<std::uint16_t>(y)[i];
    default:
      return image.ptr<float>(y)[i];
  }
}

void expect_as_stored(const cv::Mat& image, const TiffFixture& tiff,
                      const std::vector<double>& samples) {
  ASSERT_EQ(image.size(), cv::Size(kWidth, kHeight));
  ASSERT_EQ(image.channels(), tiff.samples);
  ASSERT_EQ(image.depth(), tiff.bits == 8 ? CV_8U : tiff.bits == 16 ? CV_16U : CV_32F);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < tiff.samples; ++c)
        ASSERT_EQ(value_at(image, x, y, c), static_cast<float>(expected(samples, tiff, x, y, c)))
            << "at " << x << "," << y << " channel " << c;
}

struct Variant {
  const char* name;
  TiffFixture tiff;
};

std::vector<Variant> variants() {
  std::vector<Variant> out;
  struct Colour {
    const char* name;
    int photometric, samples, extra;
  };
  const Colour colours[] = {{"grey", PHOTOMETRIC_MINISBLACK, 1, -1},
                            {"grey+alpha", PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_UNASSALPHA},
                            {"RGB", PHOTOMETRIC_RGB, 3, -1},
                            {"RGBA unassociated", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA},
                            {"RGBA associated", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA},
                            {"RGBA unspecified", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNSPECIFIED}};
  for (const Colour& colour : colours)
    for (int bits : {8, 16, 32}) {
      TiffFixture tiff;
      tiff.photometric = colour.photometric;
      tiff.samples = colour.samples;
      tiff.extra = colour.extra;
      tiff.bits = bits;
      tiff.sample_format = bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
      out.push_back({colour.name, tiff});
      TiffFixture planes = tiff;
      planes.separate = true;
      planes.compression = COMPRESSION_LZW;
      out.push_back({"separate planes, LZW", planes});
      TiffFixture tiles = tiff;
      tiles.tile = 16;
      tiles.compression = COMPRESSION_ADOBE_DEFLATE;
      out.push_back({"tiles, Deflate", tiles});
      TiffFixture both = tiles;
      both.separate = true;
      both.compression = COMPRESSION_PACKBITS;
      out.push_back({"separate tiles, PackBits", both});
    }
  return out;
}

std::string describe(const Variant& v) {
  return std::string(v.name) + " " + std::to_string(v.tiff.bits) + "-bit" +
         (v.tiff.photometric == PHOTOMETRIC_RGB ? " RGB" : " grey") + " " +
         std::to_string(v.tiff.samples) + " samples";
}

TEST_F(TiffFile, EveryLayoutReadsAsStored) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(describe(v));
    const std::vector<double> samples = samples_for(v.tiff);
    write_tiff_fixture(path("in.tif"), kWidth, kHeight, v.tiff, samples);
    expect_as_stored(read_image(path("in.tif")), v.tiff, samples);
  }
}

// The same files rewritten by tiffcp: its own strips, tiles, planes and compressions.
TEST_F(TiffFile, FilesRewrittenByTiffcp) {
  // tiffcp separates the planes of 8-bit files only.
  const std::vector<std::string> separate = {"-p", "separate", "-c", "lzw"};
  const std::vector<std::vector<std::string>> rewrites = {
      separate,
      {"-t", "-w", "32", "-l", "16", "-c", "zip"},
      {"-c", "lzw:2", "-r", "3"},  // horizontal predictor
      {"-s", "-c", "packbits"},
  };
  for (const Variant& v : variants()) {
    if (v.tiff.tile != 0 || v.tiff.separate) continue;  // one source per colour and depth
    const std::vector<double> samples = samples_for(v.tiff);
    write_tiff_fixture(path("in.tif"), kWidth, kHeight, v.tiff, samples);
    for (const auto& options : rewrites) {
      if (options == separate && v.tiff.bits != 8) continue;
      SCOPED_TRACE(describe(v) + " through tiffcp " + options[0] + " " + options[1]);
      std::vector<std::string> args = {"tiffcp"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(path("in.tif"));
      args.push_back(path("out.tif"));
      ASSERT_EQ(testing::run_tool(args), 0) << "libtiff's tiffcp is needed (make deps)";
      expect_as_stored(read_image(path("out.tif")), v.tiff, samples);
      fs::remove(path("out.tif"));
    }
  }
}

// JPEG-compressed colour is stored as YCbCr and lossy: it reads as RGB close to the source.
TEST_F(TiffFile, JpegYCbCrReadsAsRgb) {
  TiffFixture tiff;
  tiff.samples = 3;
  tiff.extra = -1;
  tiff.rows_per_strip = 16;
  std::vector<double> samples;  // smooth gradients, which JPEG keeps well
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (double v : {40.0 + 8 * x, 60.0 + 6 * y, 180.0 - 4 * x}) samples.push_back(v);
  write_tiff_fixture(path("in.tif"), kWidth, kHeight, tiff, samples);
  ASSERT_EQ(
      testing::run_tool({"tiffcp", "-c", "jpeg:95", "-r", "16", path("in.tif"), path("jpeg.tif")}),
      0);
  TIFF* tif = TIFFOpen(path("jpeg.tif").c_str(), "r");
  ASSERT_NE(tif, nullptr);
  std::uint16_t photometric = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFClose(tif);
  ASSERT_EQ(photometric, PHOTOMETRIC_YCBCR);
  const cv::Mat image = read_image(path("jpeg.tif"));
  ASSERT_EQ(image.type(), CV_8UC3);
  ASSERT_EQ(image.size(), cv::Size(kWidth, kHeight));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(value_at(image, x, y, c), expected(samples, tiff, x, y, c), 12)
            << "at " << x << "," << y << " channel " << c;
}

int count_warning(TIFF*, void* count, const char*, const char*, va_list) {
  ++*static_cast<int*>(count);
  return 1;
}

TEST_F(TiffFile, WrittenFilesDeclareUnassociatedAlphaAndReadBackCleanly) {
  for (int depth : {CV_8U, CV_16U, CV_32F}) {
    SCOPED_TRACE(depth);
    cv::Mat bgra(kHeight, kWidth, CV_MAKETYPE(depth, 4));
    cv::randu(bgra, 0, depth == CV_8U ? 256 : depth == CV_16U ? 65536 : 2);
    write_image(path("out.tif"), bgra);
    int warnings = 0;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetWarningHandlerExtR(options, count_warning, &warnings);
    TIFF* tif = TIFFOpenExt(path("out.tif").c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    ASSERT_NE(tif, nullptr);
    std::uint16_t count = 0;
    std::uint16_t* extra = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &extra), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
    std::uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    EXPECT_NE(compression, COMPRESSION_NONE);
    std::vector<unsigned char> strip(TIFFStripSize(tif));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
      EXPECT_GE(TIFFReadEncodedStrip(tif, s, strip.data(), -1), 0);
    TIFFClose(tif);
    EXPECT_EQ(warnings, 0);
    const cv::Mat read = read_image(path("out.tif"));
    EXPECT_EQ(cv::norm(read, bgra, cv::NORM_INF), 0.0);
  }
}

}  // namespace
}  // namespace solvane::imageio
