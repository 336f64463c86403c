// Pixel shading: the last stage of a render, run by the host once for every output pixel.
//
// Single-precision kernels work on pixels normalised so that 1.0 is full: the coverage of the
// layer pixel and, where it reaches the cut-off, the shaded colour from the layer pixel and the
// map pixel. The three entry points only look the pixels up through the record and convert
// channels in and out (depth_traits.h). Every read of a call happens before its write: out is
// the map pixel itself.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "depth_traits.h"
#include "gradation.h"

namespace solvane {
namespace {

// Coverage below this (or NaN) counts as none: the map shows through with alpha 0. As a float
// it is 9.99999974737875e-05; a 16-bit alpha of 4 (1.22e-4) is still shaded, 3 is not.
constexpr float kCoverageCutOff = 1e-4f;

struct Rgb {
  float red;
  float green;
  float blue;
};

template <typename Colour>
Rgb rgb_of(const Colour& c) {
  return {c.red, c.green, c.blue};
}

// The pixel at (x, y). The row offset is a 64-bit product: y × rowbytes passes 2^31 on images of
// 2 GB or more, and rowbytes may be negative for images stored bottom row first.
template <typename Pixel>
const Pixel& pixel_at(const PF_EffectWorld& world, A_long x, A_long y) {
  const char* row = static_cast<const char*>(world.data) + std::ptrdiff_t(y) * world.rowbytes;
  return reinterpret_cast<const Pixel*>(row)[x];
}

bool holds(const PF_EffectWorld& world, A_long x, A_long y) {
  return x >= 0 && y >= 0 && x < world.width && y < world.height;
}

// How much of the pixel belongs to the side being shaded. Outside coverage below 0 (alpha above
// 1.0) needs no test of its own: it falls below the cut-off.
float coverage(const GradationInfo& info, float layer_alpha) {
  switch (info.in_out) {
    case IN_OUT_OUTSIDE: {
      const float uncovered = 1.0f - layer_alpha;
      return std::isnan(uncovered) ? 1.0f : std::min(uncovered, 1.0f);
    }
    case IN_OUT_BOTH:
      return 1.0f;
    default:
      return layer_alpha;
  }
}

float falloff(const GradationInfo& info, float f) {
  switch (info.interpolation) {
    case INTERP_SPHERE: {
      float t = 1.0f - f;
      t = t * t;
      return std::sqrt(1.0f - t);
    }
    case INTERP_POWER:
      return std::pow(f, info.power);
    default:  // Constant and Linear differ only in how the ramp was made
      return f;
  }
}

struct Palette {
  Rgb colour;
  Rgb background;
};

Palette palette(const GradationInfo& info, const PF_PixelFloat& layer) {
  switch (info.render_mode) {
    case RENDER_MODE_RGB:
      return {rgb_of(info.gradation_color), rgb_of(info.bg_color)};
    case RENDER_MODE_LAYER:
      return {rgb_of(layer), rgb_of(info.bg_color)};
    default:
      return {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  }
}

// Both products are rounded on their own before the sum, as a fused multiply-add would not.
float mix(float background, float colour, float f) {
  const float kept = (1.0f - f) * background;
  const float added = f * colour;
  return kept + added;
}

// The shaded colour of a pixel whose coverage a reached the cut-off. Inline: called apart, the
// pixel's round trip through the stack cost a third of the pass.
inline PF_PixelFloat shade_covered(const GradationInfo& info, float a, const PF_PixelFloat& layer,
                                   const PF_PixelFloat& map) {
  const float f = falloff(info, info.invert ? map.red : 1.0f - map.red);
  const Palette p = palette(info, layer);
  if (info.use_bg_color) {
    return {a, mix(p.background.red, p.colour.red, f), mix(p.background.green, p.colour.green, f),
            mix(p.background.blue, p.colour.blue, f)};
  }
  return {a * f, p.colour.red, p.colour.green, p.colour.blue};
}

template <typename Depth>
PF_PixelFloat normalised(const typename Depth::Pixel& p) {
  return {Depth::read(p.alpha), Depth::read(p.red), Depth::read(p.green), Depth::read(p.blue)};
}

template <typename Depth>
typename Depth::Pixel written(const PF_PixelFloat& w) {
  return {Depth::write(w.alpha), Depth::write(w.red), Depth::write(w.green), Depth::write(w.blue)};
}

// A frame whose mask is all set or all clear has no gradient: neither image is read.
template <typename Depth>
typename Depth::Pixel uniform_pixel(const GradationInfo& info) {
  if (!info.use_bg_color) return {0, 0, 0, 0};
  return {typename Depth::Channel(Depth::kFull), Depth::write(info.bg_color.red),
          Depth::write(info.bg_color.green), Depth::write(info.bg_color.blue)};
}

// A position outside either image has no pixel to read; out is then left as it is. Below the
// cut-off the map shows through with alpha 0: its channels are copied as stored, which is what
// reading and writing them back gives at every depth (depth_traits.h), at a fraction of the cost
// on the clear side of a shape, often most of the frame.
template <typename Depth>
PF_Err shade_pixel(void* refcon, A_long x, A_long y, typename Depth::Pixel* out) {
  using Pixel = typename Depth::Pixel;
  const GradationInfo& info = *static_cast<const GradationInfo*>(refcon);
  if (info.uniform) {
    *out = uniform_pixel<Depth>(info);
    return PF_Err_NONE;
  }
  if (!holds(*info.input, x, y) || !holds(*info.output, x, y)) return PF_Err_NONE;
  const Pixel layer = pixel_at<Pixel>(*info.input, x, y);
  const Pixel map = pixel_at<Pixel>(*info.output, x, y);
  const float a = coverage(info, Depth::read(layer.alpha));
  if (!(a >= kCoverageCutOff)) {
    *out = {0, map.red, map.green, map.blue};
    return PF_Err_NONE;
  }
  *out = written<Depth>(shade_covered(info, a, normalised<Depth>(layer), normalised<Depth>(map)));
  return PF_Err_NONE;
}

}  // namespace

// The host calls these once a pixel. They go to the hot text section, so that where they land
// does not move with unrelated code elsewhere in the module: one placement of the 8-bit one, with
// its code unchanged, made the unblurred render 3 to 9% slower.
[[gnu::hot]] PF_Err shade_pixel_8(void* refcon, A_long x, A_long y, PF_Pixel* /*in*/,
                                  PF_Pixel* out) {
  return shade_pixel<Depth8>(refcon, x, y, out);
}

[[gnu::hot]] PF_Err shade_pixel_16(void* refcon, A_long x, A_long y, PF_Pixel16* /*in*/,
                                   PF_Pixel16* out) {
  return shade_pixel<Depth16>(refcon, x, y, out);
}

[[gnu::hot]] PF_Err shade_pixel_float(void* refcon, A_long x, A_long y, PF_PixelFloat* /*in*/,
                                      PF_PixelFloat* out) {
  return shade_pixel<DepthFloat>(refcon, x, y, out);
}

}  // namespace solvane
