// The effect's layer and output between GEGL's buffers and the host's images. GEGL holds red,
// green, blue, alpha; the host alpha, red, green, blue, 16-bit values on its 0..32768 scale. The
// values move as the solvane command moves a file's samples (imageio/host_pixels.h).
#pragma once

#include <gegl.h>

#include "layer_format.h"
#include "minihost.h"

namespace solvane::gegl_op {

// The area of input at mipmap level (area in that level's pixels) as a host image.
minihost::Image read_layer(GeglBuffer* input, const GeglRectangle& area, int level,
                           const LayerFormat& format);

// Writes image (of area's size) into the area of output at level.
void write_image(GeglBuffer* output, const GeglRectangle& area, int level,
                 const LayerFormat& format, minihost::Image& image);

// Clears the area of output at level to transparent black.
void write_transparent(GeglBuffer* output, const GeglRectangle& area, int level,
                       const LayerFormat& format);

}  // namespace solvane::gegl_op
