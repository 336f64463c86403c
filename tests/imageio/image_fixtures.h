// Small image files written by the tests themselves straight through libpng, libtiff and
// OpenEXR (not through the command's writers), in the variants the readers must accept.
#pragma once

#include <ImfCompression.h>
#include <ImfHeader.h>
#include <ImfPixelType.h>
#include <tiffio.h>

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace solvane::testing {

// A PNG of raw samples: `samples` holds width * height * channels values in the file's order
// (grey; grey, alpha; red, green, blue; red, green, blue, alpha) at the file's bit depth, or
// palette indices. Palette entries are red, green, blue triples.
struct PngFixture {
  int colour_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<int> palette;        // 3 values per entry
  std::vector<int> palette_alpha;  // tRNS of a palette image
  std::vector<int> trans_colour;   // tRNS of a grey (1 value) or RGB (3 values) image
};
void write_png_fixture(const std::string& path, int width, int height, const PngFixture& png,
                       const std::vector<int>& samples);

// A PNG chunk as a file holds it: length, type, data and a correct CRC.
std::string png_chunk(const std::string& type, const std::string& data);

// A TIFF of raw samples in the file's order (`samples` per pixel), one strip or tile grid.
struct TiffFixture {
  int bits = 8;
  int sample_format = SAMPLEFORMAT_UINT;
  int photometric = PHOTOMETRIC_RGB;
  int samples = 4;
  int extra = EXTRASAMPLE_UNASSALPHA;  // the ExtraSamples value of the last sample, -1: no tag
  bool separate = false;
  int tile = 0;  // tile width and height, 0 for strips of rows_per_strip rows
  int rows_per_strip = 2;
  int compression = COMPRESSION_NONE;
};
void write_tiff_fixture(const std::string& path, int width, int height, const TiffFixture& tiff,
                        const std::vector<double>& samples);

// An OpenEXR file: windows as inclusive corners, the named channels with value(x, y, channel
// index) at every pixel of the data window.
struct ExrFixture {
  int display[4] = {0, 0, 7, 5};  // x0, y0, x1, y1
  int data[4] = {0, 0, 7, 5};
  std::vector<std::string> channels = {"R", "G", "B", "A"};
  Imf::PixelType type = Imf::FLOAT;
  bool tiled = false;
  int tile = 4;  // tile width and height of a tiled file
  Imf::Compression compression = Imf::ZIP_COMPRESSION;
  std::function<void(Imf::Header&)> more_attributes;  // called on the header before writing
};
void write_exr_fixture(const std::string& path, const ExrFixture& exr,
                       const std::function<float(int x, int y, int channel)>& value);

// One attribute of every type the OpenEXR library knows, among them a channel list and a name of
// 200 characters (which sets the long-names flag). Their names come before "channels" and
// "dataWindow", and the library writes a header's attributes in name order.
void add_every_attribute_type(Imf::Header& header);

// A file image (1 to 4 channels in blue, green, red, alpha order; CV_8U, CV_16U or CV_32F) as
// a plain file of the format path's extension names: PNG, TIFF (strips, no compression,
// unassociated alpha) or OpenEXR (float channels).
void write_test_image(const std::string& path, const cv::Mat& image);

// Runs a program (ImageMagick's convert, libtiff's tools) and returns its exit status.
int run_tool(const std::vector<std::string>& args);

}  // namespace solvane::testing
