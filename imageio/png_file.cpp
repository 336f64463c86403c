// PNG through libpng. libpng reports errors by long-jumping out of the failing call, so every
// call that can fail runs in a small function that holds no C++ object across the jump; what
// went wrong comes back as text and is raised once the function has returned.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "image_codecs.h"
#include "image_limits.h"
#include "png_bands.h"
#include "system.h"

namespace solvane::imageio {
namespace {

// The command's frames: zlib level 1 with the Sub filter and run-length matching (OpenCV's
// choice too), compressed in bands on every core (png_bands.h). The benchmarks' 3840x2160 RGBA
// frame encodes in about a quarter of the time of libpng's default (level 6, a filter chosen
// per row) on one core, into a larger file (0.72 MB against 0.06 MB for that mostly flat
// frame).
constexpr int kFastLevel = 1;
constexpr int kFastStrategy = Z_RLE;
// The gallery's kept files: the smallest encoding, through libpng on one core.
constexpr int kSmallestLevel = 9;
// A larger stdio buffer than the default saves most of the system calls of a large frame.
constexpr size_t kFileBuffer = 1 << 20;
// libpng's own limits, set on every reader rather than left to how the library was built. Its
// side limit is the readers' (libpng's default, 10^6, would refuse PNGs as wide as the TIFF and
// OpenEXR readers accept). The reader keeps no ancillary chunk (see ReadStructs), so the other
// two bound only what libpng would keep should that change: 8 MB for one chunk's data, inflated
// or not (an ICC profile, the largest ancillary data a frame carries, is rarely above 1 MB),
// and libpng's own count of kept text and unknown chunks.
constexpr png_alloc_size_t kChunkMallocMax = png_alloc_size_t{8} << 20;
constexpr png_uint_32 kChunkCacheMax = 1000;

struct ErrorText {
  char text[256] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are about ancillary data (a damaged text or colour chunk, an odd profile) that the
// reader ignores anyway: the pixels are still as stored, so they are dropped.
void on_warning(png_structp, png_const_charp) {}

bool little_endian() {
  const std::uint16_t one = 1;
  std::uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_file(const std::string& path, const char* mode) {
  File file(sys::open_file(path, mode));
  if (!file) throw std::runtime_error(std::strerror(errno));
  return file;
}

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  int bit_depth = 0;
};

// The file libpng reads, and how many of its bytes libpng has not read yet.
struct Source {
  std::FILE* file;
  std::uint64_t left;
};

// Four ASCII letters, whatever the locale.
bool is_chunk_type(png_const_bytep type) {
  for (int i = 0; i < 4; ++i) {
    const int lower = type[i] | 0x20;
    if (lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// libpng reads a chunk's length and type in one call (PNG_IO_CHUNK_HDR), before it reads or
// allocates anything for the chunk: a length that the rest of the file cannot hold with the
// chunk's CRC is refused there, named, whichever chunks libpng reads whole. (Its text chunks it
// did, allocating and clearing the declared length first: 2 GB for a file of 100 bytes, since
// above its chunk limit the library only warns.) A type that is not four letters is left to
// libpng, which refuses it.
void read_checked(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, source->file) != length)
    png_error(png, std::ferror(source->file) ? std::strerror(errno) : "the file ends early");
  source->left -= std::min<std::uint64_t>(length, source->left);  // a file that grows meanwhile
  const bool chunk_header = (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR;
  if (!chunk_header || length != 8 || !is_chunk_type(data + 4)) return;
  const png_uint_32 declared = png_get_uint_32(data);
  if (std::uint64_t{declared} + 4 <= source->left) return;
  char message[80];
  std::snprintf(message, sizeof message, "%.4s chunk declares %u bytes, past the end of the file",
                reinterpret_cast<const char*>(data + 4), static_cast<unsigned>(declared));
  png_error(png, message);
}

// Reads the chunks before the pixels and asks libpng for samples as stored, expanded to whole
// bytes: palette to RGB, 1, 2 and 4-bit grey to 8 bits, any tRNS chunk to an alpha channel,
// colour in blue, green, red order and 16-bit samples in the machine's byte order. No gamma or
// colour chunk is applied: libpng only transforms what it is asked to.
bool read_header(png_structp png, png_infop info, Source* source, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, read_checked);
  png_read_info(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour_type & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
  if (bit_depth == 16 && little_endian()) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->channels = png_get_channels(png, info);
  header->bit_depth = png_get_bit_depth(png, info);
  return true;
}

// All passes of the image into rows. The chunks after the pixels are not read: nothing in
// them changes the values.
bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The chunks before the pixels and after them around the image data, compressed here already.
bool write_with_data(png_structp png, png_infop info, std::FILE* file, const cv::Mat& bgra,
                     const std::vector<unsigned char>& data) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bgra.cols), static_cast<png_uint_32>(bgra.rows),
               bgra.depth() == CV_16U ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  static const png_byte kIdat[] = "IDAT";
  static const png_byte kIend[] = "IEND";
  constexpr size_t kChunk = size_t{1} << 24;  // far below the format's 2^31 - 1
  for (size_t at = 0; at < data.size(); at += kChunk)
    png_write_chunk(png, kIdat, data.data() + at, std::min(kChunk, data.size() - at));
  png_write_chunk(png, kIend, nullptr, 0);
  return true;
}

// Every step through libpng, which compresses on one core.
bool write_smallest(png_structp png, png_infop info, std::FILE* file, const cv::Mat& bgra,
                    png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  const int bit_depth = bgra.depth() == CV_16U ? 16 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(bgra.cols), static_cast<png_uint_32>(bgra.rows),
               bit_depth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, kSmallestLevel);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);  // libpng's own default is Z_FILTERED
  png_write_info(png, info);
  png_set_bgr(png);
  if (bit_depth == 16 && little_endian()) png_set_swap(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// libpng's reading state, freed however the read ends. Every ancillary chunk but tRNS (text,
// colour and gamma, Exif, unknown ones) is skipped unread: nothing in them changes the values
// the reader returns, and a skipped chunk costs its bytes only, read through a small buffer.
struct ReadStructs {
  explicit ReadStructs(ErrorText* error)
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, error, on_error, on_warning)),
        info(png ? png_create_info_struct(png) : nullptr) {
    if (info == nullptr) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      throw std::bad_alloc();
    }
    const auto side = static_cast<png_uint_32>(kMaxImageSide);
    png_set_user_limits(png, side, side);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    png_set_chunk_cache_max(png, kChunkCacheMax);
    // A negative count names every known chunk but IHDR, PLTE, tRNS, IDAT and IEND, and
    // makes the handling the default for unknown ones.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  }
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
  ReadStructs(const ReadStructs&) = delete;
  ReadStructs& operator=(const ReadStructs&) = delete;

  png_structp png;
  png_infop info;
};

std::vector<png_bytep> row_pointers(const cv::Mat& image) {
  std::vector<png_bytep> rows(static_cast<size_t>(image.rows));
  for (int y = 0; y < image.rows; ++y) rows[static_cast<size_t>(y)] = image.data + image.step * y;
  return rows;
}

}  // namespace

cv::Mat read_png(const std::string& path) {
  File file = open_file(path, "rb");
  std::setvbuf(file.get(), nullptr, _IOFBF, kFileBuffer);
  ErrorText error;
  ReadStructs structs(&error);
  Source source{file.get(), sys::file_size(file.get())};
  Header header;
  if (!read_header(structs.png, structs.info, &source, &header))
    throw std::runtime_error(std::string("the PNG cannot be decoded: ") + error.text);
  check_image_size(header.width, header.height);
  cv::Mat image(static_cast<int>(header.height), static_cast<int>(header.width),
                CV_MAKETYPE(header.bit_depth == 16 ? CV_16U : CV_8U, header.channels));
  std::vector<png_bytep> rows = row_pointers(image);
  if (!read_rows(structs.png, rows.data()))
    throw std::runtime_error(std::string("the PNG cannot be decoded: ") + error.text);
  return image;
}

std::string png_write_settings() {
  return "RGBA, zlib level " + std::to_string(kFastLevel);
}

void write_png(const std::string& path, const cv::Mat& bgra, PngEncoding encoding) {
  if (bgra.channels() != 4 || (bgra.depth() != CV_8U && bgra.depth() != CV_16U))
    throw std::invalid_argument("a PNG is written from 8 or 16-bit blue, green, red, alpha");
  File file = open_file(path, "wb");
  std::setvbuf(file.get(), nullptr, _IOFBF, kFileBuffer);
  ErrorText error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (encoding == PngEncoding::FAST) {
    const std::vector<unsigned char> data =
        png_image_data(bgra, kFastLevel, kFastStrategy,
                       static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    written = info != nullptr && write_with_data(png, info, file.get(), bgra, data);
  } else {
    std::vector<png_bytep> rows = row_pointers(bgra);
    written = info != nullptr && write_smallest(png, info, file.get(), bgra, rows.data());
  }
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error(std::string("libpng: ") + error.text);
  if (std::fclose(file.release()) != 0) throw std::runtime_error(std::strerror(errno));
}

}  // namespace solvane::imageio
