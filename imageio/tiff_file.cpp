// TIFF through libtiff. Strips and tiles, contiguous and separate planes and every compression
// libtiff decodes are read block by block, and each block's samples are placed straight into
// the file image. libtiff's messages go to handlers of this file only: the first error becomes
// the reason for the refusal, warnings are dropped.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "image_codecs.h"
#include "image_limits.h"
#include "system.h"

namespace solvane::imageio {
namespace {

// Deflate at zlib level 1 without a predictor, in strips of about 1 MB: lossless, part of every
// libtiff, and at 3840x2160 16-bit RGBA about 2.4 times as fast to write as LZW with the
// horizontal predictor (libtiff's predictors cost more time than they save in compression).
constexpr int kCompression = COMPRESSION_ADOBE_DEFLATE;
constexpr const char* kCompressionName = "Deflate";
constexpr int kDeflateLevel = 1;
constexpr std::uint64_t kStripBytes = 1 << 20;
// A tile may be larger than the image it holds; it is refused only above this size or the
// image's own, whichever is larger.
constexpr std::uint64_t kMinBlockBudget = 16u << 20;

struct Messages {
  std::string error;
};

int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* messages = static_cast<Messages*>(user_data);
  if (messages->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    messages->error = one_line(text);
    if (messages->error.empty() && module != nullptr) messages->error = module;
  }
  return 1;  // handled: the process-wide handler (which prints) is not called
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// The largest single block libtiff may allocate for one file: the largest image the readers
// accept, as float RGBA.
tmsize_t allocation_limit() {
  return static_cast<tmsize_t>(std::min<std::uint64_t>(max_image_pixels() * 16, INT64_MAX));
}

// libtiff takes a narrow path in the active code page on Windows, which cannot name every file:
// its wide entry point takes any.
TIFF* open_native(const std::string& path, const char* mode, TIFFOpenOptions* options) {
#ifdef _WIN32
  return TIFFOpenWExt(sys::wide(path).c_str(), mode, options);
#else
  return TIFFOpenExt(path.c_str(), mode, options);
#endif
}

Tiff open_tiff(const std::string& path, const char* mode, Messages* messages) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, allocation_limit());
  Tiff tif(open_native(path, mode, options));
  TIFFOpenOptionsFree(options);
  if (!tif)
    throw std::runtime_error(std::string("the TIFF cannot be opened: ") +
                             (messages->error.empty() ? "libtiff refused it" : messages->error));
  return tif;
}

[[noreturn]] void fail(const Messages& messages, const char* fallback) {
  throw std::runtime_error(std::string("the TIFF cannot be decoded: ") +
                           (messages.error.empty() ? fallback : messages.error));
}

template <typename T>
T field(TIFF* tif, ttag_t tag) {
  T value = 0;
  TIFFGetFieldDefaulted(tif, tag, &value);
  return value;
}

// What a file holds and where each of its samples goes in the file image.
struct Layout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int samples = 0;        // per pixel in the file
  int bytes = 0;          // per sample
  bool separate = false;  // one plane per sample
  int depth = CV_8U;
  int channels = 0;                             // of the file image
  int channel_of_sample[4] = {-1, -1, -1, -1};  // -1: not kept
};

std::string sample_kind(int bits, int format) {
  const char* kind = format == SAMPLEFORMAT_INT      ? "signed"
                     : format == SAMPLEFORMAT_IEEEFP ? "float"
                                                     : "integer";
  return std::to_string(bits) + "-bit " + kind;
}

// Grey, grey and alpha, RGB or RGBA; a sample after the colour ones is alpha, whatever the
// file says about it (associated, unassociated or unspecified: the values are kept as stored).
Layout read_layout(TIFF* tif) {
  Layout layout;
  layout.width = field<std::uint32_t>(tif, TIFFTAG_IMAGEWIDTH);
  layout.height = field<std::uint32_t>(tif, TIFFTAG_IMAGELENGTH);
  layout.samples = field<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL);
  const int bits = field<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE);
  const int format = field<std::uint16_t>(tif, TIFFTAG_SAMPLEFORMAT);
  int photometric = field<std::uint16_t>(tif, TIFFTAG_PHOTOMETRIC);
  if (photometric == PHOTOMETRIC_YCBCR &&
      field<std::uint16_t>(tif, TIFFTAG_COMPRESSION) == COMPRESSION_JPEG) {
    // JPEG-compressed colour is stored as YCbCr; libtiff's JPEG codec gives it back as RGB.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    photometric = PHOTOMETRIC_RGB;
  }
  int colours = 0;
  if (photometric == PHOTOMETRIC_MINISBLACK) colours = 1;
  if (photometric == PHOTOMETRIC_RGB) colours = 3;
  if (colours == 0)
    throw std::runtime_error("photometric interpretation " + std::to_string(photometric) +
                             " is not supported (use grey or RGB, with or without alpha)");
  if (layout.samples < colours || layout.samples > colours + 1)
    throw std::runtime_error(std::to_string(layout.samples) +
                             " samples per pixel are not "
                             "supported (use grey or RGB, with or without alpha)");
  const bool integer = format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16);
  const bool real = format == SAMPLEFORMAT_IEEEFP && bits == 32;
  if (!integer && !real)
    throw std::runtime_error(sample_kind(bits, format) +
                             " samples are not supported (use 8 or 16-bit integer or 32-bit "
                             "float)");
  layout.bytes = bits / 8;
  layout.depth = real ? CV_32F : bits == 16 ? CV_16U : CV_8U;
  layout.separate = field<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
  layout.channels = layout.samples;
  // Colour samples are red, green, blue; the file image is blue, green, red.
  static const int kRgbOrder[] = {2, 1, 0, 3};
  static const int kGreyOrder[] = {0, 1};
  for (int s = 0; s < layout.samples; ++s)
    layout.channel_of_sample[s] = colours == 3 ? kRgbOrder[s] : kGreyOrder[s];
  return layout;
}

// Where a decoded block goes: block_width x rows pixels whose top left pixel is (x0, y0), holding
// `samples` samples per pixel starting at sample `first`. Parts outside the image (the padding
// of edge tiles) are skipped.
struct Block {
  const std::uint8_t* data;
  std::uint32_t width, rows, x0, y0;
  int first, samples;
};

// Calls copy(in, out, pixels) for each row of the block inside the image.
template <typename T, typename Copy>
void for_each_row(const Block& block, const Layout& layout, cv::Mat& image, Copy copy) {
  const std::uint32_t width = std::min(block.width, layout.width - block.x0);
  const std::uint32_t height = std::min(block.rows, layout.height - block.y0);
  for (std::uint32_t r = 0; r < height; ++r) {
    const T* in = reinterpret_cast<const T*>(block.data) +
                  static_cast<size_t>(r) * block.width * block.samples;
    T* out = image.ptr<T>(static_cast<int>(block.y0 + r)) +
             static_cast<size_t>(block.x0) * layout.channels;
    copy(in, out, width);
  }
}

// Every channel of contiguous RGB or RGBA pixels: red and blue swap places. The channel count
// is a constant, so that the compiler unrolls and vectorises the copy.
template <typename T, int Channels>
void place_colour(const Block& block, const Layout& layout, cv::Mat& image) {
  for_each_row<T>(block, layout, image, [](const T* in, T* out, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, in += Channels, out += Channels) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (Channels == 4) out[3] = in[3];
    }
  });
}

template <typename T>
void place_samples(const Block& block, const Layout& layout, cv::Mat& image) {
  const bool whole_pixels = block.samples == layout.channels;
  if (whole_pixels && layout.channels == 4) return place_colour<T, 4>(block, layout, image);
  if (whole_pixels && layout.channels == 3) return place_colour<T, 3>(block, layout, image);
  if (whole_pixels) {  // grey, with or without alpha: the file's order
    for_each_row<T>(block, layout, image, [&](const T* in, T* out, std::uint32_t width) {
      std::memcpy(out, in, sizeof(T) * width * layout.channels);
    });
    return;
  }
  // One plane of separate planes: every sample to its channel.
  const int channel = layout.channel_of_sample[block.first];
  const int channels = layout.channels;
  for_each_row<T>(block, layout, image, [&](const T* in, T* out, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x) out[x * channels + channel] = in[x];
  });
}

void place(const Block& block, const Layout& layout, cv::Mat& image) {
  switch (layout.bytes) {
    case 1:
      place_samples<std::uint8_t>(block, layout, image);
      break;
    case 2:
      place_samples<std::uint16_t>(block, layout, image);
      break;
    default:
      place_samples<float>(block, layout, image);
  }
}

// A decode buffer of `bytes`, refused when a block is declared larger than the image needs.
std::vector<std::uint8_t> block_buffer(std::uint64_t bytes, const Layout& layout) {
  const std::uint64_t image_bytes =
      std::uint64_t{layout.width} * layout.height * layout.samples * layout.bytes;
  if (bytes == 0 || bytes > std::max(image_bytes, kMinBlockBudget))
    throw std::runtime_error("a block of " + std::to_string(bytes) +
                             " bytes is declared, larger than the image");
  return std::vector<std::uint8_t>(bytes);
}

void read_strips(TIFF* tif, const Layout& layout, Messages& messages, cv::Mat& image) {
  const std::uint32_t rows_per_strip = std::min(
      std::max<std::uint32_t>(field<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP), 1), layout.height);
  const int planes = layout.separate ? layout.samples : 1;
  const int samples = layout.separate ? 1 : layout.samples;
  const std::uint64_t row_bytes = std::uint64_t{layout.width} * samples * layout.bytes;
  std::vector<std::uint8_t> buffer = block_buffer(row_bytes * rows_per_strip, layout);
  const std::uint32_t strips_per_plane = (layout.height + rows_per_strip - 1) / rows_per_strip;
  for (int plane = 0; plane < planes; ++plane) {
    for (std::uint32_t i = 0; i < strips_per_plane; ++i) {
      const std::uint32_t y0 = i * rows_per_strip;
      const std::uint32_t rows = std::min(rows_per_strip, layout.height - y0);
      const tmsize_t got = TIFFReadEncodedStrip(tif, plane * strips_per_plane + i, buffer.data(),
                                                static_cast<tmsize_t>(buffer.size()));
      if (got < 0 || static_cast<std::uint64_t>(got) < row_bytes * rows)
        fail(messages, "a strip is missing or incomplete");
      place({buffer.data(), layout.width, rows, 0, y0, plane, samples}, layout, image);
    }
  }
}

void read_tiles(TIFF* tif, const Layout& layout, Messages& messages, cv::Mat& image) {
  const std::uint32_t tile_width = field<std::uint32_t>(tif, TIFFTAG_TILEWIDTH);
  const std::uint32_t tile_height = field<std::uint32_t>(tif, TIFFTAG_TILELENGTH);
  if (tile_width == 0 || tile_height == 0) throw std::runtime_error("a tile has no size");
  const int planes = layout.separate ? layout.samples : 1;
  const int samples = layout.separate ? 1 : layout.samples;
  const std::uint64_t tile_bytes = std::uint64_t{tile_width} * tile_height * samples * layout.bytes;
  std::vector<std::uint8_t> buffer = block_buffer(tile_bytes, layout);
  for (int plane = 0; plane < planes; ++plane) {
    // 64-bit steps: a tile's size is bounded by the image, so they cannot wrap.
    for (std::uint64_t y0 = 0; y0 < layout.height; y0 += tile_height) {
      for (std::uint64_t x0 = 0; x0 < layout.width; x0 += tile_width) {
        const auto x = static_cast<std::uint32_t>(x0);
        const auto y = static_cast<std::uint32_t>(y0);
        const ttile_t tile = TIFFComputeTile(tif, x, y, 0, static_cast<tsample_t>(plane));
        const tmsize_t got =
            TIFFReadEncodedTile(tif, tile, buffer.data(), static_cast<tmsize_t>(buffer.size()));
        if (got < 0 || static_cast<std::uint64_t>(got) < tile_bytes)
          fail(messages, "a tile is missing or incomplete");
        place({buffer.data(), tile_width, tile_height, x, y, plane, samples}, layout, image);
      }
    }
  }
}

void require(bool done, const Messages& messages, const char* fallback) {
  if (!done) throw std::runtime_error(messages.error.empty() ? fallback : messages.error);
}

}  // namespace

cv::Mat read_tiff(const std::string& path) {
  Messages messages;
  const Tiff tif = open_tiff(path, "r", &messages);
  const Layout layout = read_layout(tif.get());
  check_image_size(layout.width, layout.height);
  cv::Mat image(static_cast<int>(layout.height), static_cast<int>(layout.width),
                CV_MAKETYPE(layout.depth, layout.channels));
  if (TIFFIsTiled(tif.get()))
    read_tiles(tif.get(), layout, messages, image);
  else
    read_strips(tif.get(), layout, messages, image);
  return image;
}

std::string tiff_write_settings() {
  return std::string("RGBA (32-bit as float), unassociated alpha, ") + kCompressionName +
         " level " + std::to_string(kDeflateLevel);
}

void write_tiff(const std::string& path, const cv::Mat& bgra) {
  Messages messages;
  const Tiff tif = open_tiff(path, "w", &messages);
  TIFF* t = tif.get();
  const int bytes = static_cast<int>(bgra.elemSize1());
  const bool real = bgra.depth() == CV_32F;
  const std::uint64_t row_bytes = std::uint64_t{4} * bgra.cols * bytes;
  const std::uint32_t rows_per_strip = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(kStripBytes / row_bytes, 1, static_cast<std::uint64_t>(bgra.rows)));
  const std::uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
  const bool tagged =
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(bgra.cols)) &&
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(bgra.rows)) &&
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4) &&
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bytes * 8) &&
      TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, real ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT) &&
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, alpha) &&
      TIFFSetField(t, TIFFTAG_COMPRESSION, kCompression) &&
      TIFFSetField(t, TIFFTAG_ZIPQUALITY, kDeflateLevel) &&
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  require(tagged, messages, "libtiff refused a tag");
  // Rows go out red, green, blue, alpha; the strip is converted from the image's order.
  std::vector<std::uint8_t> strip(row_bytes * rows_per_strip);
  static const int kRgba[] = {2, 1, 0, 3};
  for (int y0 = 0, index = 0; y0 < bgra.rows; y0 += static_cast<int>(rows_per_strip), ++index) {
    const int rows = std::min<int>(static_cast<int>(rows_per_strip), bgra.rows - y0);
    cv::Mat rgba(rows, bgra.cols, bgra.type(), strip.data());
    const cv::Mat part = bgra.rowRange(y0, y0 + rows);
    const int pairs[] = {kRgba[0], 0, kRgba[1], 1, kRgba[2], 2, kRgba[3], 3};
    cv::mixChannels(&part, 1, &rgba, 1, pairs, 4);
    require(TIFFWriteEncodedStrip(t, static_cast<std::uint32_t>(index), strip.data(),
                                  static_cast<tmsize_t>(row_bytes * rows)) >= 0,
            messages, "libtiff cannot write a strip");
  }
  require(TIFFFlush(t) != 0, messages, "libtiff cannot write the file");
}

}  // namespace solvane::imageio
