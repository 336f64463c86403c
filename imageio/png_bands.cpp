#include "png_bands.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace solvane::imageio {
namespace {

constexpr unsigned char kSubFilter = 1;
// Bands shorter than this cost more in flushes and threads than they save.
constexpr int kMinBandRows = 64;

// One row as PNG stores it: RGBA with 16-bit samples big-endian, then the Sub filter (each
// byte less the byte of the pixel before), after the filter-type byte.
void filtered_row(const cv::Mat& bgra, int y, std::vector<unsigned char>& raw,
                  std::vector<unsigned char>& out) {
  const int bytes = static_cast<int>(bgra.elemSize1());
  const int pixel = 4 * bytes;
  static const int kRgba[] = {2, 1, 0, 3};
  if (bytes == 1) {
    const auto* in = bgra.ptr<std::uint8_t>(y);
    for (int x = 0; x < bgra.cols; ++x)
      for (int c = 0; c < 4; ++c) raw[4 * x + c] = in[4 * x + kRgba[c]];
  } else {
    const auto* in = bgra.ptr<std::uint16_t>(y);
    for (int x = 0; x < bgra.cols; ++x)
      for (int c = 0; c < 4; ++c) {
        const std::uint16_t v = in[4 * x + kRgba[c]];
        raw[8 * x + 2 * c] = static_cast<unsigned char>(v >> 8);
        raw[8 * x + 2 * c + 1] = static_cast<unsigned char>(v & 0xff);
      }
  }
  out[0] = kSubFilter;
  const size_t size = raw.size();
  for (size_t i = 0; i < size; ++i)
    out[1 + i] =
        static_cast<unsigned char>(raw[i] - (i >= static_cast<size_t>(pixel) ? raw[i - pixel] : 0));
}

struct Band {
  int first_row = 0;
  int rows = 0;
  bool last = false;
  std::vector<unsigned char> data;  // raw deflate
  uLong adler = 1;                  // of the band's filtered rows
  uLong length = 0;                 // their length
  bool failed = false;
};

// Deflates `size` bytes into band.data, which grows as the output needs: compressed frames are
// usually a small part of their rows, so no buffer of the rows' size is made (or touched).
bool deflate_into(z_stream& stream, unsigned char* data, size_t size, int flush, Band& band) {
  constexpr size_t kStep = 1 << 18;
  stream.next_in = data;
  stream.avail_in = static_cast<uInt>(size);
  for (;;) {
    const size_t used = band.data.size();
    band.data.resize(used + kStep);
    stream.next_out = band.data.data() + used;
    stream.avail_out = static_cast<uInt>(kStep);
    const int result = deflate(&stream, flush);
    band.data.resize(used + kStep - stream.avail_out);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
    // Done when the input is taken and deflate had room left: it has nothing more to give.
    if (stream.avail_in == 0 && stream.avail_out != 0) return true;
  }
}

void compress_band(const cv::Mat& bgra, int level, int strategy, Band& band) {
  z_stream stream = {};
  // Raw deflate (negative window bits): the zlib header and checksum are the joined stream's.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
    band.failed = true;
    return;
  }
  const size_t row_bytes = static_cast<size_t>(bgra.cols) * 4 * bgra.elemSize1();
  std::vector<unsigned char> raw(row_bytes);
  std::vector<unsigned char> row(row_bytes + 1);
  for (int r = 0; r < band.rows && !band.failed; ++r) {
    filtered_row(bgra, band.first_row + r, raw, row);
    band.adler = adler32(band.adler, row.data(), static_cast<uInt>(row.size()));
    band.length += static_cast<uLong>(row.size());
    const bool end = r + 1 == band.rows;
    // A band other than the last ends with a sync flush: its blocks end on a byte boundary and
    // the next band's blocks follow them directly.
    const int flush = !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
    band.failed = !deflate_into(stream, row.data(), row.size(), flush, band);
  }
  deflateEnd(&stream);
}

}  // namespace

std::vector<unsigned char> png_image_data(const cv::Mat& bgra, int level, int strategy,
                                          int max_bands) {
  const int count = std::clamp(bgra.rows / kMinBandRows, 1, std::max(1, max_bands));
  std::vector<Band> bands(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    bands[i].first_row = static_cast<int>(static_cast<long long>(bgra.rows) * i / count);
    bands[i].rows =
        static_cast<int>(static_cast<long long>(bgra.rows) * (i + 1) / count) - bands[i].first_row;
    bands[i].last = i + 1 == count;
  }
  std::vector<std::thread> workers;
  for (int i = 1; i < count; ++i)
    workers.emplace_back(compress_band, std::cref(bgra), level, strategy, std::ref(bands[i]));
  compress_band(bgra, level, strategy, bands[0]);
  for (auto& worker : workers) worker.join();

  // The zlib header (deflate, 32 KB window, no dictionary, the check bits for that), the bands,
  // and the Adler-32 of all the filtered rows, big-endian.
  std::vector<unsigned char> stream = {0x78, 0x01};
  uLong adler = 1;
  for (const Band& band : bands) {
    if (band.failed) throw std::runtime_error("zlib cannot compress the image");
    stream.insert(stream.end(), band.data.begin(), band.data.end());
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(static_cast<unsigned char>((adler >> shift) & 0xff));
  return stream;
}

}  // namespace solvane::imageio
