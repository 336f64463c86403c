// How the operation holds a layer: the input's own colour model and component type, without a
// colour conversion, as the host depth that renders it.
#pragma once

#include <babl/babl.h>

namespace solvane::gegl_op {

struct LayerFormat {
  const Babl* working;  // what the render reads the input in and writes the output in
  const Babl* output;   // the output pad's format
  int depth;            // the host depth: 8, 16 or 32
};

// For an input of format source (null: no input yet). The values are the input's as stored, as
// the command takes a file's: an RGB model with alpha is kept (premultiplied ones too: GEGL's
// OpenEXR loader gives RaGaBaA, and the render's output keeps that convention as the command's
// does), a model without alpha gets full alpha, grey fills red, green and blue in the same
// family (linear, perceptual ' or sRGB-curved ~); any other model is converted to R'G'B'A. The
// type:
// u8 renders at 8 bits and u16 at 16, half and float at 32 in float; the output keeps u8, u16,
// half and float, and other types (u32, double) give float. The input's colour space is kept.
LayerFormat layer_format(const Babl* source);

}  // namespace solvane::gegl_op
