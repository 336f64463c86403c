/*
 * Writes small PNG, TIFF and OpenEXR fixtures straight from raw samples through libpng, libtiff
 * and OpenEXR. The PNG and TIFF writers check the sample count against the geometry, lay the
 * samples out in the file's byte order and layout, and report a failed library call through check.
 * OpenEXR reports its own failures with its own exceptions. write_test_image turns a
 * blue-green-red cv::Mat into samples in file order and picks a writer by the path's extension.
 * run_tool runs an external program through the shell.
 */
#include "image_fixtures.h"

#include <ImfBoxAttribute.h>
#include <ImfChannelList.h>
#include <ImfChannelListAttribute.h>
#include <ImfChromaticitiesAttribute.h>
#include <ImfCompressionAttribute.h>
#include <ImfDeepImageStateAttribute.h>
#include <ImfDoubleAttribute.h>
#include <ImfEnvmapAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfFloatVectorAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIntAttribute.h>
#include <ImfKeyCodeAttribute.h>
#include <ImfLineOrderAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfOutputFile.h>
#include <ImfPreviewImageAttribute.h>
#include <ImfRationalAttribute.h>
#include <ImfStringAttribute.h>
#include <ImfStringVectorAttribute.h>
#include <ImfTileDescriptionAttribute.h>
#include <ImfTiledOutputFile.h>
#include <ImfTimeCodeAttribute.h>
#include <ImfVecAttribute.h>
#include <half.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace solvane::testing {
namespace {

// Fixture failures surface as std::runtime_error prefixed "fixture: ", so a broken fixture is told
// apart from a failure of the code under test.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("fixture: " + what);
}

// Samples per pixel for a PNG colour type. A palette image stores one index per pixel, and any
// other type (RGB with alpha) takes four.
int png_channels(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

// Every libpng call, behind its long jump: false when libpng failed.
bool encode_png(png_structp p, png_infop info, std::FILE* file, int width, int height,
                const PngFixture& png, std::vector<png_color>& palette,
                std::vector<png_byte>& alpha, png_color_16* trans, png_bytepp rows) {
  // setjmp returns nonzero when libpng's error handler long-jumps back, and false is then returned
  // so the caller can still free the structs and close the file. The libpng calls sit in this
  // function because a long jump may only land in a frame that has not yet returned.
  if (setjmp(png_jmpbuf(p))) return false;
  png_init_io(p, file);
  // Lifts libpng's default width and height limits to the format's maximum, so a wide fixture is
  // not refused by the writer itself.
  png_set_user_limits(p, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // any width the format allows
  png_set_IHDR(p, info, width, height, png.bit_depth, png.colour_type,
               png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PLTE is added only when palette triples were given, and tRNS when palette alpha or a
  // transparent colour was given; an empty part is passed as nullptr so libpng sets only the other
  // one.
  if (!palette.empty()) png_set_PLTE(p, info, palette.data(), static_cast<int>(palette.size()));
  if (!alpha.empty() || !png.trans_colour.empty())
    png_set_tRNS(p, info, alpha.empty() ? nullptr : alpha.data(), static_cast<int>(alpha.size()),
                 png.trans_colour.empty() ? nullptr : trans);
  // The header chunks are written here, so every png_set_* call for IHDR, PLTE and tRNS has to
  // come before this call.
  png_write_info(p, info);
  // Samples below 8 bits are given one to a byte and packed by libpng.
  if (png.bit_depth < 8) png_set_packing(p);
  // png_write_image takes every row at once and runs the Adam7 passes itself when the image is
  // interlaced.
  png_write_image(p, rows);
  png_write_end(p, nullptr);
  return true;
}

// The CRC covers the type and the data but not the length, as PNG defines it; zlib's crc32 started
// at 0 is that CRC. For example, png_chunk("IEND", "") gives four zero length bytes, "IEND" and
// its CRC.
std::string png_chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = static_cast<png_uint_32>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  // png_save_uint_32 writes big-endian, the byte order of every PNG length and CRC.
  png_byte length[4], check[4];
  png_save_uint_32(length, static_cast<png_uint_32>(data.size()));
  png_save_uint_32(check, crc);
  return std::string(reinterpret_cast<char*>(length), 4) + body +
         std::string(reinterpret_cast<char*>(check), 4);
}

void write_png_fixture(const std::string& path, int width, int height, const PngFixture& png,
                       const std::vector<int>& samples) {
  const int channels = png_channels(png.colour_type);
  // Example: a 3 x 2 RGB image needs 18 samples. The product is taken in size_t, so large sizes do
  // not overflow int.
  check(samples.size() == static_cast<size_t>(width) * height * channels, "sample count");
  std::vector<png_color> palette;
  // Only whole triples become entries, so 7 values give 2 entries and the last value is dropped.
  for (size_t i = 0; i + 2 < png.palette.size(); i += 3)
    palette.push_back({static_cast<png_byte>(png.palette[i]),
                       static_cast<png_byte>(png.palette[i + 1]),
                       static_cast<png_byte>(png.palette[i + 2])});
  std::vector<png_byte> alpha(png.palette_alpha.begin(), png.palette_alpha.end());
  png_color_16 trans = {};
  // One value is a grey key and three values are an RGB key.
  if (png.trans_colour.size() == 1) trans.gray = static_cast<png_uint_16>(png.trans_colour[0]);
  if (png.trans_colour.size() == 3) {
    trans.red = static_cast<png_uint_16>(png.trans_colour[0]);
    trans.green = static_cast<png_uint_16>(png.trans_colour[1]);
    trans.blue = static_cast<png_uint_16>(png.trans_colour[2]);
  }
  // 16-bit samples go big-endian, as PNG stores them.
  const int bytes = png.bit_depth == 16 ? 2 : 1;
  std::vector<png_byte> image(static_cast<size_t>(width) * height * channels * bytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (bytes == 2) {
      // Example: 4660 (0x1234) is stored as 0x12 and then 0x34.
      image[2 * i] = static_cast<png_byte>(samples[i] >> 8);
      image[2 * i + 1] = static_cast<png_byte>(samples[i] & 0xff);
    } else {
      image[i] = static_cast<png_byte>(samples[i]);
    }
  }
  // Each row pointer points into the one buffer, one stride of width * channels * bytes apart.
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y)
    rows[y] = image.data() + static_cast<size_t>(y) * width * channels * bytes;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr, "cannot create " + path);
  // With default error handling, a libpng error long-jumps to the setjmp in encode_png.
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  const bool done =
      encode_png(p, info, file, width, height, png, palette, alpha, &trans, rows.data());
  // The structs are destroyed and the file is closed before either result is checked, so nothing
  // is left open when check throws.
  png_destroy_write_struct(&p, &info);
  const bool closed = std::fclose(file) == 0;
  check(done && closed, "libpng failed on " + path);
}

void write_tiff_fixture(const std::string& path, int width, int height, const TiffFixture& tiff,
                        const std::vector<double>& samples) {
  // The same count rule as the PNG writer, with tiff.samples values per pixel.
  check(samples.size() == static_cast<size_t>(width) * height * tiff.samples, "sample count");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  check(t != nullptr, "cannot create " + path);
  // libtiff needs these fields before the first strip or tile is written, because they fix the
  // layout.
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, tiff.samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, tiff.bits);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, tiff.sample_format);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, tiff.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG,
               tiff.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, tiff.compression);
  // Only one ExtraSamples entry is written, so at most the last sample is declared extra; -1
  // leaves the tag out.
  if (tiff.extra >= 0) {
    const std::uint16_t extra[] = {static_cast<std::uint16_t>(tiff.extra)};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (tiff.tile > 0) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, tiff.tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, tiff.tile);
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, tiff.rows_per_strip);
  }
  // The whole image as bytes, one plane after the other when planes are separate.
  const int bytes = tiff.bits / 8;
  const int planes = tiff.separate ? tiff.samples : 1;
  const int per_pixel = tiff.separate ? 1 : tiff.samples;
  std::vector<std::vector<unsigned char>> plane_bytes(planes);
  for (int plane = 0; plane < planes; ++plane) {
    auto& out = plane_bytes[plane];
    out.resize(static_cast<size_t>(width) * height * per_pixel * bytes);
    for (size_t i = 0; i < static_cast<size_t>(width) * height * per_pixel; ++i) {
      const size_t pixel = i / per_pixel;
      // Contiguous planes take the samples in order; a separate plane takes channel `plane` of
      // each pixel.
      const double v = samples[pixel * tiff.samples + (tiff.separate ? plane : i % per_pixel)];
      // 16- and 32-bit values are copied in host byte order, the order that a file opened with
      // plain "w" declares.
      if (tiff.bits == 8) out[i] = static_cast<unsigned char>(v);
      if (tiff.bits == 16) {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(&out[2 * i], &w, 2);
      }
      if (tiff.bits == 32) {
        const auto f = static_cast<float>(v);
        std::memcpy(&out[4 * i], &f, 4);
      }
    }
  }
  const size_t row_bytes = static_cast<size_t>(width) * per_pixel * bytes;
  for (int plane = 0; plane < planes; ++plane) {
    const auto& in = plane_bytes[plane];
    if (tiff.tile > 0) {
      // A whole tile is always written, and it is zeroed before each fill, so edge tiles are
      // padded. For example, width 6 with tile 4 gives a second tile column with 2 real columns
      // and 2 zero ones.
      std::vector<unsigned char> tile(static_cast<size_t>(tiff.tile) * tiff.tile * per_pixel *
                                      bytes);
      for (int y0 = 0; y0 < height; y0 += tiff.tile)
        for (int x0 = 0; x0 < width; x0 += tiff.tile) {
          std::fill(tile.begin(), tile.end(), 0);
          for (int y = y0; y < std::min(height, y0 + tiff.tile); ++y)
            for (int x = x0; x < std::min(width, x0 + tiff.tile); ++x)
              std::memcpy(&tile[((y - y0) * tiff.tile + (x - x0)) * per_pixel * bytes],
                          &in[y * row_bytes + x * per_pixel * bytes], per_pixel * bytes);
          // TIFFWriteTile takes any pixel inside the tile, depth 0, and the sample plane; it
          // returns -1 on failure.
          check(TIFFWriteTile(t, tile.data(), x0, y0, 0, plane) >= 0, "tile");
        }
    } else {
      // With separate planes, strips are numbered plane after plane. For example, height 5 with 2
      // rows per strip gives 3 strips per plane, so plane 1 uses strips 3 to 5, and each plane's
      // last strip holds one row.
      for (int y0 = 0, strip = 0; y0 < height; y0 += tiff.rows_per_strip, ++strip) {
        const int rows = std::min(tiff.rows_per_strip, height - y0);
        const int index =
            plane * ((height + tiff.rows_per_strip - 1) / tiff.rows_per_strip) + strip;
        // TIFFWriteEncodedStrip takes a non-const pointer, hence the const_cast.
        check(TIFFWriteEncodedStrip(t, index, const_cast<unsigned char*>(&in[y0 * row_bytes]),
                                    rows * row_bytes) >= 0,
              "strip");
      }
    }
  }
  // Closing writes out the directory; the file is incomplete until this runs.
  TIFFClose(t);
}

void write_exr_fixture(const std::string& path, const ExrFixture& exr,
                       const std::function<float(int x, int y, int channel)>& value) {
  // Corners are inclusive, so the default {0, 0, 7, 5} gives 8 x 6 pixels.
  const Imath::Box2i display({exr.display[0], exr.display[1]}, {exr.display[2], exr.display[3]});
  const Imath::Box2i data({exr.data[0], exr.data[1]}, {exr.data[2], exr.data[3]});
  Imf::Header header(display, data);
  header.compression() = exr.compression;
  // Every channel gets the one pixel type exr.type, with 1 x 1 sampling.
  for (const auto& name : exr.channels) header.channels().insert(name, Imf::Channel(exr.type));
  // The hook may change anything in the header before it is written, for example through
  // add_every_attribute_type.
  if (exr.more_attributes) exr.more_attributes(header);
  const int width = exr.data[2] - exr.data[0] + 1;
  const int height = exr.data[3] - exr.data[1] + 1;
  const size_t count = exr.channels.size();
  std::vector<float> floats(static_cast<size_t>(width) * height * count);
  std::vector<half> halves(floats.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (size_t c = 0; c < count; ++c) {
        const size_t i = (static_cast<size_t>(y) * width + x) * count + c;
        // value receives file coordinates: with a data window starting at (-2, 3), the first pixel
        // calls value(-2, 3, c).
        floats[i] = value(x + exr.data[0], y + exr.data[1], static_cast<int>(c));
        halves[i] = half(floats[i]);
      }
  const bool is_half = exr.type == Imf::HALF;
  const size_t size = is_half ? sizeof(half) : sizeof(float);
  // Example: with a data origin of (2, 1), width 8 and four float channels, base moves back (1*8 +
  // 2)*16 = 160 bytes, so pixel (2, 1) lands on element 0.
  char* base =
      is_half ? reinterpret_cast<char*>(halves.data()) : reinterpret_cast<char*>(floats.data());
  // The library addresses pixels from (0, 0) of the file's coordinates.
  base -= (static_cast<std::ptrdiff_t>(exr.data[1]) * width + exr.data[0]) *
          static_cast<std::ptrdiff_t>(count * size);
  Imf::FrameBuffer buffer;
  for (size_t c = 0; c < count; ++c)
    buffer.insert(exr.channels[c],
                  Imf::Slice(exr.type, base + c * size, count * size, count * size * width));
  if (exr.tiled) {
    // The tile description goes into the header before the file is created from it.
    header.setTileDescription(Imf::TileDescription(exr.tile, exr.tile));
    Imf::TiledOutputFile file(path.c_str(), header);
    file.setFrameBuffer(buffer);
    // Every tile of level 0 is written in one call; numXTiles and numYTiles count partial edge
    // tiles too.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
  } else {
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(buffer);
    // All scanlines of the data window are written in one call.
    file.writePixels(height);
  }
}

void add_every_attribute_type(Imf::Header& header) {
  header.insert("aBox2f", Imf::Box2fAttribute(Imath::Box2f({0.5f, 1}, {2, 3.5f})));
  header.insert("aBox2i", Imf::Box2iAttribute(Imath::Box2i({-1, 2}, {30, 40})));
  // A channel-list attribute that is not the file's own "channels": a UINT channel with 2 x 2
  // sampling and pLinear set, under a 120-character name.
  Imf::ChannelList channels;
  channels.insert("first", Imf::Channel(Imf::HALF));
  channels.insert(std::string(120, 'c'), Imf::Channel(Imf::UINT, 2, 2, true));
  header.insert("aChannelList", Imf::ChannelListAttribute(channels));
  header.insert("aChromaticities", Imf::ChromaticitiesAttribute(Imf::Chromaticities()));
  header.insert("aCompression", Imf::CompressionAttribute(Imf::PIZ_COMPRESSION));
  header.insert("aDeepImageState", Imf::DeepImageStateAttribute(Imf::DIS_TIDY));
  header.insert("aDouble", Imf::DoubleAttribute(0.25));
  header.insert("aEnvmap", Imf::EnvmapAttribute(Imf::ENVMAP_CUBE));
  header.insert("aFloat", Imf::FloatAttribute(1.5f));
  header.insert("aFloatVector", Imf::FloatVectorAttribute({1, 2, 3}));
  header.insert("aInt", Imf::IntAttribute(-7));
  header.insert("aKeyCode", Imf::KeyCodeAttribute(Imf::KeyCode(1, 2, 3, 4, 5, 4, 64)));
  header.insert("aLineOrder", Imf::LineOrderAttribute(Imf::DECREASING_Y));
  header.insert("aM33d", Imf::M33dAttribute(Imath::M33d()));
  header.insert("aM33f", Imf::M33fAttribute(Imath::M33f()));
  header.insert("aM44d", Imf::M44dAttribute(Imath::M44d()));
  header.insert("aM44f", Imf::M44fAttribute(Imath::M44f()));
  header.insert("aPreview", Imf::PreviewImageAttribute(Imf::PreviewImage(3, 2)));
  header.insert("aRational", Imf::RationalAttribute(Imf::Rational(1, 3)));
  header.insert("aString", Imf::StringAttribute("a comment"));
  header.insert("aStringVector", Imf::StringVectorAttribute({"one", "", "three"}));
  header.insert("aTileDescription", Imf::TileDescriptionAttribute(Imf::TileDescription(8, 4)));
  header.insert("aTimeCode", Imf::TimeCodeAttribute(Imf::TimeCode(1, 2, 3, 4)));
  header.insert("aV2d", Imf::V2dAttribute(Imath::V2d(1, 2)));
  header.insert("aV2f", Imf::V2fAttribute(Imath::V2f(1, 2)));
  header.insert("aV2i", Imf::V2iAttribute(Imath::V2i(1, 2)));
  header.insert("aV3d", Imf::V3dAttribute(Imath::V3d(1, 2, 3)));
  header.insert("aV3f", Imf::V3fAttribute(Imath::V3f(1, 2, 3)));
  header.insert("aV3i", Imf::V3iAttribute(Imath::V3i(1, 2, 3)));
  header.insert("a" + std::string(199, 'n'), Imf::StringAttribute("a long name"));
}

void write_test_image(const std::string& path, const cv::Mat& image) {
  // The extension is whatever follows the last dot, compared case-sensitively, so "x.PNG" gives
  // "PNG" and goes to the TIFF branch. A path with no dot yields the whole path.
  const std::string ext = path.substr(path.find_last_of('.') + 1);
  const int channels = image.channels();
  // File order: grey, or red, green, blue; the image holds blue, green, red.
  const auto sample = [&](int x, int y, int c) {
    // With three or four channels, c = 0 (red in the file) reads index 2 and c = 2 reads index 0.
    // Alpha and grey keep their index.
    const int from = channels >= 3 && c < 3 ? 2 - c : c;
    cv::Mat one = image.row(y).col(x);
    switch (image.depth()) {
      case CV_8U:
        return static_cast<double>(one.ptr<std::uint8_t>()[from]);
      case CV_16U:
        return static_cast<double>(one.ptr<std::uint16_t>()[from]);
      // Any depth other than 8U and 16U is read as float.
      default:
        return static_cast<double>(one.ptr<float>()[from]);
    }
  };
  std::vector<double> samples;
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x)
      for (int c = 0; c < channels; ++c) samples.push_back(sample(x, y, c));
  if (ext == "png") {
    static const int kTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGB_ALPHA};
    PngFixture png;
    // channels - 1 picks grey, grey with alpha, RGB or RGBA.
    png.colour_type = kTypes[channels - 1];
    png.bit_depth = image.depth() == CV_16U ? 16 : 8;
    write_png_fixture(path, image.cols, image.rows, png,
                      std::vector<int>(samples.begin(), samples.end()));
  } else if (ext == "exr") {
    static const std::vector<std::string> kNames[] = {
        {"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
    ExrFixture exr;
    // The display and data windows both cover the whole image from (0, 0).
    const int box[4] = {0, 0, image.cols - 1, image.rows - 1};
    std::copy(box, box + 4, exr.display);
    std::copy(box, box + 4, exr.data);
    exr.channels = kNames[channels - 1];
    write_exr_fixture(path, exr, [&](int x, int y, int c) {
      return static_cast<float>(samples[(static_cast<size_t>(y) * image.cols + x) * channels + c]);
    });
  } else {
    TiffFixture tiff;
    // elemSize1 is the bytes per channel (1, 2 or 4), which gives 8, 16 or 32 bits.
    tiff.bits = static_cast<int>(image.elemSize1()) * 8;
    tiff.sample_format = image.depth() == CV_32F ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
    tiff.photometric = channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    tiff.samples = channels;
    // Even channel counts (2 or 4) end in alpha, declared unassociated; odd counts get no
    // ExtraSamples tag.
    tiff.extra = channels % 2 == 0 ? EXTRASAMPLE_UNASSALPHA : -1;
    write_tiff_fixture(path, image.cols, image.rows, tiff, samples);
  }
}

// Each argument is put in single quotes so that spaces survive the shell, and all output is
// discarded. A run that does not end normally, for example one killed by a signal, gives -1.
int run_tool(const std::vector<std::string>& args) {
  std::string command;
  for (const auto& arg : args) command += "'" + arg + "' ";
  const int status = std::system((command + ">/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace solvane::testing
