// OpenEXR through the OpenEXR library, scanline or tiled, any compression it decodes. The
// display window is the frame: the data window is placed in it, pixels outside the data window
// are transparent black, and data outside the display window is not read.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "exr_header_check.h"
#include "image_codecs.h"
#include "image_limits.h"

namespace solvane::imageio {
namespace {

// PIZ (wavelet and Huffman coding): lossless, and at 3840x2160 float RGBA about twice as fast
// to write as Zip; the library compresses its blocks on all cores.
constexpr Imf::Compression kCompression = Imf::PIZ_COMPRESSION;
constexpr const char* kCompressionName = "PIZ";
// Rows of a data window wider than the frame are read through a buffer of at most this size.
constexpr std::uint64_t kBandBytes = 32u << 20;

// The library's thread pool and its own size checks, set once for the process: headers
// declaring larger windows or tiles than the readers accept are refused as they are read.
void prepare_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    Imf::setGlobalThreadCount(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    const int side = static_cast<int>(kMaxImageSide);
    Imf::Header::setMaxImageSize(side, side);
    Imf::Header::setMaxTileSize(side, side);
  });
}

// The file image's channels: blue, green, red, alpha.
constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;
constexpr std::size_t kPixelBytes = 4 * sizeof(float);

// Where the channels of the file go. A missing colour channel reads as 0 and missing alpha as
// full (inside the data window); a file with luminance Y and no colour is grey.
struct ChannelPlan {
  bool grey = false;
  const char* names[4] = {"B", "G", "R", "A"};
};

ChannelPlan plan_channels(const Imf::ChannelList& channels) {
  ChannelPlan plan;
  const bool colour =
      channels.findChannel("R") || channels.findChannel("G") || channels.findChannel("B");
  plan.grey = !colour && channels.findChannel("Y") != nullptr;
  if (!colour && !plan.grey && channels.findChannel("A") == nullptr)
    throw std::runtime_error("the OpenEXR file has no R, G, B, A or Y channel");
  if (plan.grey) plan.names[kBlue] = "Y";
  for (const char* name : plan.names) {
    const Imf::Channel* channel = channels.findChannel(name);
    if (channel != nullptr && (channel->xSampling != 1 || channel->ySampling != 1))
      throw std::runtime_error(std::string("channel ") + name +
                               " is subsampled, which is not supported");
  }
  return plan;
}

// A frame buffer whose pixel (x, y) of the file's coordinates lands at origin + (x - x0) pixels
// + (y - y0) rows, for a buffer of float BGRA rows of `step` bytes.
Imf::FrameBuffer frame_buffer(const ChannelPlan& plan, char* origin, int x0, int y0,
                              std::size_t step) {
  // The library addresses pixels from (0, 0); the offset to it may lie outside the buffer, so
  // it is computed on integers.
  const std::intptr_t base = reinterpret_cast<std::intptr_t>(origin) -
                             static_cast<std::intptr_t>(x0) * std::intptr_t{kPixelBytes} -
                             static_cast<std::intptr_t>(y0) * static_cast<std::intptr_t>(step);
  Imf::FrameBuffer buffer;
  for (int c = 0; c < 4; ++c)
    buffer.insert(plan.names[c],
                  Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(base + c * sizeof(float)),
                             kPixelBytes, step, 1, 1, c == kAlpha ? 1.0 : 0.0));
  return buffer;
}

// Grey files read luminance into blue; green and red take the same value.
void spread_grey(cv::Mat rows) {
  for (int y = 0; y < rows.rows; ++y) {
    auto* p = rows.ptr<cv::Vec4f>(y);
    for (int x = 0; x < rows.cols; ++x) p[x][kGreen] = p[x][kRed] = p[x][kBlue];
  }
}

struct Box {
  std::int64_t x0, y0, x1, y1;  // inclusive
  std::int64_t width() const { return x1 - x0 + 1; }
  std::int64_t height() const { return y1 - y0 + 1; }
};

Box box_of(const Imath::Box2i& box) {
  return {box.min.x, box.min.y, box.max.x, box.max.y};
}

cv::Mat decode(const std::string& path) {
  prepare_library();
  check_exr_headers(path);
  Imf::InputFile file(path.c_str());
  const Box display = box_of(file.header().displayWindow());
  const Box data = box_of(file.header().dataWindow());
  if (display.width() <= 0 || display.height() <= 0)
    throw std::runtime_error("the display window is empty");
  check_image_size(static_cast<std::uint64_t>(display.width()),
                   static_cast<std::uint64_t>(display.height()));
  const ChannelPlan plan = plan_channels(file.header().channels());
  cv::Mat image(static_cast<int>(display.height()), static_cast<int>(display.width()), CV_32FC4);
  const Box shown = {std::max(display.x0, data.x0), std::max(display.y0, data.y0),
                     std::min(display.x1, data.x1), std::min(display.y1, data.y1)};
  // Transparent black where the data does not reach; a frame it covers is decoded over whole.
  const bool covered = shown.x0 == display.x0 && shown.y0 == display.y0 && shown.x1 == display.x1 &&
                       shown.y1 == display.y1;
  if (!covered) image.setTo(cv::Scalar::all(0));
  if (shown.width() <= 0 || shown.height() <= 0) return image;  // nothing of it is in the frame
  const auto frame_rows = [&](std::int64_t y0, std::int64_t y1) {
    return image.rowRange(static_cast<int>(y0 - display.y0), static_cast<int>(y1 - display.y0 + 1))
        .colRange(static_cast<int>(shown.x0 - display.x0),
                  static_cast<int>(shown.x1 - display.x0 + 1));
  };
  if (data.x0 >= display.x0 && data.x1 <= display.x1) {
    // Every column of the data is in the frame: the rows decode in place.
    file.setFrameBuffer(frame_buffer(plan, reinterpret_cast<char*>(image.data),
                                     static_cast<int>(display.x0), static_cast<int>(display.y0),
                                     image.step));
    file.readPixels(static_cast<int>(shown.y0), static_cast<int>(shown.y1));
    if (plan.grey) spread_grey(frame_rows(shown.y0, shown.y1));
    return image;
  }
  // Data wider than the frame: bands of whole data rows, of which the shown part is copied.
  const std::int64_t band_rows = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(kBandBytes /
                                   (static_cast<std::uint64_t>(data.width()) * kPixelBytes)));
  cv::Mat band(static_cast<int>(std::min(band_rows, shown.height())),
               static_cast<int>(data.width()), CV_32FC4);
  for (std::int64_t y0 = shown.y0; y0 <= shown.y1; y0 += band.rows) {
    const std::int64_t y1 = std::min(shown.y1, y0 + band.rows - 1);
    file.setFrameBuffer(frame_buffer(plan, reinterpret_cast<char*>(band.data),
                                     static_cast<int>(data.x0), static_cast<int>(y0), band.step));
    file.readPixels(static_cast<int>(y0), static_cast<int>(y1));
    cv::Mat target = frame_rows(y0, y1);
    band.rowRange(0, static_cast<int>(y1 - y0 + 1))
        .colRange(static_cast<int>(shown.x0 - data.x0), static_cast<int>(shown.x1 - data.x0 + 1))
        .copyTo(target);
    if (plan.grey) spread_grey(target);
  }
  return image;
}

}  // namespace

cv::Mat read_exr(const std::string& path) {
  try {
    return decode(path);
  } catch (const std::runtime_error&) {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error("the OpenEXR file cannot be decoded: " + one_line(e.what()));
  }
}

// Header(width, height) makes the data window the display window.
std::string exr_write_settings() {
  return std::string("RGBA float, data window = display window, ") + kCompressionName;
}

void write_exr(const std::string& path, const cv::Mat& bgra) {
  prepare_library();
  try {
    Imf::Header header(bgra.cols, bgra.rows);
    header.compression() = kCompression;
    for (const char* name : {"R", "G", "B", "A"})
      header.channels().insert(name, Imf::Channel(Imf::FLOAT));
    ChannelPlan plan;
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame_buffer(plan, reinterpret_cast<char*>(bgra.data), 0, 0, bgra.step));
    file.writePixels(bgra.rows);
  } catch (const std::exception& e) {
    throw std::runtime_error(one_line(e.what()));
  }
}

}  // namespace solvane::imageio
