#include "map_staging.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <opencv2/core/hal/intrin.hpp>

#include "depth_traits.h"
#include "row_bands.h"

namespace solvane {

namespace {

// Values converted at once, into a buffer on the stack.
constexpr int kChunk = 256;

// The library's conversion of floats to 8 or 16-bit channels (what convertTo does): rounded to
// nearest, ties to even, then saturated; beyond the int range and for NaN the rounding gives the
// smallest int, which saturates to 0. The same vector instructions as the library's for most
// values, its scalar conversion for the rest.
void to_channels(const float* v, int n, std::uint8_t* out) {
  int i = 0;
#if CV_SIMD
  constexpr int kLanes = cv::v_float32::nlanes;
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    const cv::v_int16 low =
        cv::v_pack(cv::v_round(cv::vx_load(v + i)), cv::v_round(cv::vx_load(v + i + kLanes)));
    const cv::v_int16 high = cv::v_pack(cv::v_round(cv::vx_load(v + i + 2 * kLanes)),
                                        cv::v_round(cv::vx_load(v + i + 3 * kLanes)));
    cv::v_store(out + i, cv::v_pack_u(low, high));
  }
#endif
  for (; i < n; ++i) out[i] = cv::saturate_cast<std::uint8_t>(v[i]);
}

void to_channels(const float* v, int n, std::uint16_t* out) {
  int i = 0;
#if CV_SIMD
  constexpr int kLanes = cv::v_float32::nlanes;
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    cv::v_store(out + i, cv::v_pack_u(cv::v_round(cv::vx_load(v + i)),
                                      cv::v_round(cv::vx_load(v + i + kLanes))));
  }
#endif
  for (; i < n; ++i) out[i] = cv::saturate_cast<std::uint16_t>(v[i]);
}

void to_channels(const float* v, int n, float* out) {
  std::copy_n(v, n, out);
}

template <typename Depth>
typename Depth::Pixel* pixel_row(const PF_EffectWorld& world, int y) {
  return reinterpret_cast<typename Depth::Pixel*>(static_cast<char*>(world.data) +
                                                  std::int64_t{y} * world.rowbytes);
}

// Alpha, red and green of one pixel to c, blue left. At 8 and 16 bits the pixel is one word
// (alpha in its lowest bytes: the host's processors are little-endian), rewritten whole: three
// narrow stores per pixel would keep the loop from vector instructions.
void set_soft(PF_Pixel& pixel, std::uint8_t c) {
  std::uint32_t word;
  std::memcpy(&word, &pixel, sizeof word);
  word = (word & 0xFF000000u) | (c * 0x00010101u);
  std::memcpy(&pixel, &word, sizeof word);
}

void set_soft(PF_Pixel16& pixel, std::uint16_t c) {
  std::uint64_t word;
  std::memcpy(&word, &pixel, sizeof word);
  word = (word & 0xFFFF000000000000u) | (c * 0x0000000100010001u);
  std::memcpy(&pixel, &word, sizeof word);
}

void set_soft(PF_PixelFloat& pixel, float c) {
  pixel.alpha = c;
  pixel.red = c;
  pixel.green = c;
}

// Calls set(pixels[i], channels[i]) for the n values of a row, converted to the depth's
// channels a chunk at a time.
template <typename Depth, typename Set>
void write_row(const float* values, int n, typename Depth::Pixel* pixels, const Set& set) {
  typename Depth::Channel channels[kChunk];
  for (int first = 0; first < n; first += kChunk) {
    const int count = std::min(kChunk, n - first);
    to_channels(values + first, count, channels);
    for (int i = 0; i < count; ++i) set(pixels[first + i], channels[i]);
  }
}

// The blurred values of a row into alpha, red and green and the ramp's into blue, a whole pixel
// at a time.
template <typename Depth>
void write_map_row(const float* blurred, const float* ramp, int n, typename Depth::Pixel* pixels) {
  typename Depth::Channel soft[kChunk];
  typename Depth::Channel own[kChunk];
  for (int first = 0; first < n; first += kChunk) {
    const int count = std::min(kChunk, n - first);
    to_channels(blurred + first, count, soft);
    to_channels(ramp + first, count, own);
    for (int i = 0; i < count; ++i) {
      pixels[first + i] = typename Depth::Pixel{soft[i], soft[i], soft[i], own[i]};
    }
  }
}

}  // namespace

template <typename Depth>
void stage_ramp(const cv::Mat& plane, const PF_EffectWorld& output) {
  CV_Assert(plane.type() == CV_32FC1 && plane.cols == output.width && plane.rows == output.height);
  using Pixel = typename Depth::Pixel;
  using Channel = typename Depth::Channel;
  for_row_bands(plane.rows, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      write_row<Depth>(plane.ptr<float>(y), plane.cols, pixel_row<Depth>(output, y),
                       [](Pixel& pixel, Channel c) {
                         pixel = Pixel{c, c, c, c};
                       });
    }
  });
}

template <typename Depth>
BlockSink blurred_members(const PF_EffectWorld& output) {
  return [&output](cv::Point origin, const cv::Mat& block) {
    for (int r = 0; r < block.rows; ++r) {
      write_row<Depth>(
          block.ptr<float>(r), block.cols, pixel_row<Depth>(output, origin.y + r) + origin.x,
          [](typename Depth::Pixel& pixel, typename Depth::Channel c) { set_soft(pixel, c); });
    }
  };
}

template <typename Depth>
BlockSink blurred_map(const cv::Mat& plane, const PF_EffectWorld& output) {
  return [plane, &output](cv::Point origin, const cv::Mat& block) {
    for (int r = 0; r < block.rows; ++r) {
      write_map_row<Depth>(block.ptr<float>(r), plane.ptr<float>(origin.y + r) + origin.x,
                           block.cols, pixel_row<Depth>(output, origin.y + r) + origin.x);
    }
  };
}

template void stage_ramp<Depth8>(const cv::Mat&, const PF_EffectWorld&);
template void stage_ramp<Depth16>(const cv::Mat&, const PF_EffectWorld&);
template void stage_ramp<DepthFloat>(const cv::Mat&, const PF_EffectWorld&);
template BlockSink blurred_members<Depth8>(const PF_EffectWorld&);
template BlockSink blurred_members<Depth16>(const PF_EffectWorld&);
template BlockSink blurred_members<DepthFloat>(const PF_EffectWorld&);
template BlockSink blurred_map<Depth8>(const cv::Mat&, const PF_EffectWorld&);
template BlockSink blurred_map<Depth16>(const cv::Mat&, const PF_EffectWorld&);
template BlockSink blurred_map<DepthFloat>(const cv::Mat&, const PF_EffectWorld&);

}  // namespace solvane
