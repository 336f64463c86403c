// What differs between the three pixel depths: bits per channel, pixel type, the matching OpenCV
// element type, full value and channel conversions. The depth is carried as one of these types
// from the one place that looks at a frame's run-time depth down to every step that depends on it.
//
// Per-pixel arithmetic is single precision on values where 1.0 is full. Integer channels come in
// through a multiplication by the read scale and go out through a multiplication by the write
// scale, truncated toward zero: that pair gives back every stored channel value exactly.
#pragma once

#include <opencv2/core/hal/interface.h>

#include "pf_world.h"

namespace solvane {

// Integer write-back: in-range values truncate toward zero; values beyond the channel's range
// saturate, NaN writes 0. A plain conversion of such values to an integer type is undefined and,
// on the host's processors, turns a large value into 0.
template <typename Channel, int kChannelMax>
Channel saturate_truncate(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= float(kChannelMax)) return Channel(kChannelMax);
  return Channel(value);
}

struct Depth8 {
  static constexpr A_long kBits = 8;
  static constexpr int kCvDepth = CV_8U;
  using Pixel = PF_Pixel;
  using Channel = A_u_char;
  static constexpr float kFull = 255.0f;
  static constexpr float kReadScale = 1.0f / 255.0f;  // the float nearest 1/255
  static constexpr float kWriteScale = 255.0f;
  static float read(Channel v) { return v * kReadScale; }
  static Channel write(float w) { return saturate_truncate<Channel, 255>(w * kWriteScale); }
};

struct Depth16 {
  static constexpr A_long kBits = 16;
  static constexpr int kCvDepth = CV_16U;
  using Pixel = PF_Pixel16;
  using Channel = A_u_short;
  static constexpr float kFull = 32768.0f;  // not 65535: values above it are legal
  static constexpr float kReadScale = 1.0f / 32768.0f;
  static constexpr float kWriteScale = 32768.0f;
  static float read(Channel v) { return v * kReadScale; }
  static Channel write(float w) { return saturate_truncate<Channel, 65535>(w * kWriteScale); }
};

struct DepthFloat {
  static constexpr A_long kBits = 32;
  static constexpr int kCvDepth = CV_32F;
  using Pixel = PF_PixelFloat;
  using Channel = PF_FpShort;
  static constexpr float kFull = 1.0f;
  static float read(Channel v) { return v; }
  static Channel write(float w) { return w; }  // unclamped: float frames keep any value
};

}  // namespace solvane
