#include "host_pixels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace solvane::imageio {
namespace {

constexpr double kHost16Full = 32768.0;
constexpr double kFile16Full = 65535.0;

// The value that means "fully opaque" in an image of this element depth, as the file holds it.
double file_full_value(int cv_depth) {
  switch (cv_depth) {
    case CV_8U:
      return 255.0;
    case CV_16U:
      return kFile16Full;
    default:
      return 1.0;
  }
}

// One channel value from a file depth to a host depth, as a double before the store.
double rescale(double v, int file_depth, int host_depth) {
  if (file_depth == CV_16U && host_depth == 16)
    return file16_to_host(static_cast<std::uint16_t>(v));
  const double unit = v / file_full_value(file_depth);
  switch (host_depth) {
    case 8:
      return std::round(unit * 255.0);
    case 16:
      return std::round(unit * kHost16Full);
    default:
      return unit;
  }
}

// Stores a rescaled value into a host element: integers saturate to the depth's full value.
template <typename T>
T store(double v, int host_depth) {
  if (host_depth == 32) return static_cast<T>(v);
  if (std::isnan(v)) return T(0);  // a float file's NaN has no integer value; show it clear
  const double top = host_depth == 8 ? 255.0 : kHost16Full;
  return static_cast<T>(std::clamp(v, 0.0, top));
}

// Every value of an integer file depth converted to the host depth of Dst. Built once per
// process and pair of depths: a 16-bit table costs more than converting a small frame's samples
// one by one, and the frames of a sequence share it.
template <typename Src, typename Dst>
const std::vector<Dst>& conversion_table() {
  static const std::vector<Dst> table = [] {
    const int file_depth = cv::DataType<Src>::depth;
    const int host_depth = natural_host_depth(cv::DataType<Dst>::depth);
    std::vector<Dst> values(std::size_t{1} << (8 * sizeof(Src)));
    for (size_t v = 0; v < values.size(); ++v)
      values[v] = store<Dst>(rescale(static_cast<double>(v), file_depth, host_depth), host_depth);
    return values;
  }();
  return table;
}

// Converts every element of a four-channel image, row by row (the destination may be a view of
// padded host rows). Integer sources go through a table of all their values, so the
// per-element work is one lookup.
template <typename Src, typename Dst>
void convert_elements(const cv::Mat& src, const cv::Mat& dst, int host_depth) {
  const size_t count = static_cast<size_t>(src.cols) * 4;
  cv::Mat rows = dst;  // a header over the same pixels, for write access to them
  for (int y = 0; y < src.rows; ++y) {
    const auto* in = src.ptr<Src>(y);
    auto* out = rows.ptr<Dst>(y);
    if constexpr (std::is_floating_point_v<Src>) {
      for (size_t i = 0; i < count; ++i)
        out[i] = store<Dst>(rescale(in[i], CV_32F, host_depth), host_depth);
    } else {
      const std::vector<Dst>& table = conversion_table<Src, Dst>();
      for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
    }
  }
}

template <typename Src>
void convert_to_host_depth(const cv::Mat& src, const cv::Mat& dst, int host_depth) {
  switch (host_depth) {
    case 8:
      convert_elements<Src, std::uint8_t>(src, dst, host_depth);
      break;
    case 16:
      convert_elements<Src, std::uint16_t>(src, dst, host_depth);
      break;
    default:
      convert_elements<Src, float>(src, dst, host_depth);
      break;
  }
}

// Moves the four elements of every pixel: element i of the output is element From[i] of the
// input. A loop over pixels of a fixed four elements, which the compiler vectorises, is several
// times faster than cv::mixChannels for it on a UHD frame.
template <typename T, int... From>
void permute_rows(const cv::Mat& src, const cv::Mat& dst) {
  cv::Mat out = dst;  // a header over the same pixels, for write access to them
  for (int y = 0; y < src.rows; ++y) {
    const T* in = src.ptr<T>(y);
    T* o = out.ptr<T>(y);
    for (int x = 0; x < src.cols; ++x, in += 4, o += 4) {
      const T p[4] = {in[From]...};
      for (int c = 0; c < 4; ++c) o[c] = p[c];
    }
  }
}

template <int... From>
void permute_channels(const cv::Mat& src, const cv::Mat& dst) {
  switch (src.elemSize1()) {
    case 1:
      permute_rows<std::uint8_t, From...>(src, dst);
      break;
    case 2:
      permute_rows<std::uint16_t, From...>(src, dst);
      break;
    default:
      permute_rows<std::uint32_t, From...>(src, dst);  // float bits, moved as they are
  }
}

// Four file channels in host order (alpha, red, green, blue): blue, green, red, alpha is its
// reverse; red, green, blue, alpha moves alpha to the front.
void file4_to_argb(const cv::Mat& file, const cv::Mat& argb, ChannelOrder order) {
  if (order == ChannelOrder::bgr)
    permute_channels<3, 2, 1, 0>(file, argb);
  else
    permute_channels<3, 0, 1, 2>(file, argb);
}

void argb_to_file4(const cv::Mat& argb, const cv::Mat& file, ChannelOrder order) {
  if (order == ChannelOrder::bgr)
    permute_channels<3, 2, 1, 0>(argb, file);
  else
    permute_channels<1, 2, 3, 0>(argb, file);
}

// Puts the file's channels in host order into argb, an image of the file's own depth; missing
// alpha becomes full.
void put_argb(const cv::Mat& file, const cv::Mat& argb, ChannelOrder order) {
  // Pairs of (file channel, host channel); host channels are 0 alpha, 1 red, 2 green, 3 blue.
  static const std::vector<int> kGrey = {0, 1, 0, 2, 0, 3};
  static const std::vector<int> kGreyAlpha = {0, 1, 0, 2, 0, 3, 1, 0};
  static const std::vector<int> kBgr = {0, 3, 1, 2, 2, 1};
  static const std::vector<int> kRgb = {0, 1, 1, 2, 2, 3};
  if (file.channels() == 4) return file4_to_argb(file, argb, order);
  const std::vector<int>* pairs = nullptr;
  switch (file.channels()) {
    case 1:
      pairs = &kGrey;
      break;
    case 2:
      pairs = &kGreyAlpha;
      break;
    case 3:
      pairs = order == ChannelOrder::bgr ? &kBgr : &kRgb;
      break;
    default:
      throw std::invalid_argument("an image with " + std::to_string(file.channels()) + " channels");
  }
  cv::Mat out = argb;  // a header over the same pixels, for write access to them
  if (file.channels() % 2 == 1) out.setTo(cv::Scalar(file_full_value(file.depth()), 0, 0, 0));
  cv::mixChannels(&file, 1, &out, 1, pairs->data(), pairs->size() / 2);
}

}  // namespace

std::uint16_t file16_to_host(std::uint16_t v) {
  // 65535 is odd, so v * 32768 / 65535 never lies exactly halfway: plain integer rounding.
  const std::uint64_t scaled = 2ull * v * 32768u + 65535u;
  return static_cast<std::uint16_t>(scaled / (2ull * 65535u));
}

std::uint16_t host16_to_file(std::uint16_t h) {
  // Halves do occur here (h = 16384 gives 32767.5); they round up, as round() does.
  const std::uint64_t rounded = (2ull * h * 65535u + 32768u) / 65536u;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(rounded, 65535u));
}

int natural_host_depth(int cv_depth) {
  switch (cv_depth) {
    case CV_8U:
      return 8;
    case CV_16U:
      return 16;
    case CV_32F:
      return 32;
    default:
      return 0;
  }
}

int host_element_depth(int host_depth) {
  switch (host_depth) {
    case 8:
      return CV_8U;
    case 16:
      return CV_16U;
    case 32:
      return CV_32F;
    default:
      throw std::invalid_argument("host depth " + std::to_string(host_depth));
  }
}

cv::Mat host_frame_view(int host_depth, int width, int height, void* pixels, std::size_t rowbytes) {
  if (width == 0 || height == 0) return {};
  return cv::Mat(height, width, CV_MAKETYPE(host_element_depth(host_depth), 4), pixels, rowbytes);
}

void file_to_host(const cv::Mat& file, const cv::Mat& host, ChannelOrder order) {
  if (host.size() != file.size() || host.channels() != 4)
    throw std::invalid_argument("a host frame of another size than the file");
  const int host_depth = natural_host_depth(host.depth());
  // At the file's own depth 8-bit and float values are kept as stored: only the channels move.
  if (file.depth() == host.depth() && file.depth() != CV_16U) {
    put_argb(file, host, order);
    return;
  }
  cv::Mat argb(file.size(), CV_MAKETYPE(file.depth(), 4));
  put_argb(file, argb, order);
  switch (file.depth()) {
    case CV_8U:
      convert_to_host_depth<std::uint8_t>(argb, host, host_depth);
      break;
    case CV_16U:
      convert_to_host_depth<std::uint16_t>(argb, host, host_depth);
      break;
    case CV_32F:
      convert_to_host_depth<float>(argb, host, host_depth);
      break;
    default:
      throw std::invalid_argument("a sample format other than 8, 16 or 32-bit float");
  }
}

cv::Mat file_to_host(const cv::Mat& file, int host_depth, ChannelOrder order) {
  cv::Mat host(file.size(), CV_MAKETYPE(host_element_depth(host_depth), 4));
  file_to_host(file, host, order);
  return host;
}

cv::Mat host_to_file(const cv::Mat& host_frame, ChannelOrder order) {
  cv::Mat values = host_frame;
  if (host_frame.depth() == CV_16U) {
    values = cv::Mat(host_frame.size(), host_frame.type());
    const cv::Mat src = host_frame.isContinuous() ? host_frame : host_frame.clone();
    const auto* in = src.ptr<std::uint16_t>();
    auto* out = values.ptr<std::uint16_t>();
    for (size_t i = 0; i < src.total() * 4; ++i) out[i] = host16_to_file(in[i]);
  }
  cv::Mat file(host_frame.size(), host_frame.type());
  argb_to_file4(values, file, order);
  return file;
}

}  // namespace solvane::imageio
