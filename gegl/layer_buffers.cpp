/*
 * Carries a layer between GEGL buffers and host images through a cv::Mat of the working format:
 * read_layer fetches the area into a new mat, then has imageio reorder and rescale it into a new
 * host image, and write_image and write_transparent go the other way, each ending in set_pixels.
 * The mat's element type comes from pixel_type in every direction, so its element size matches the
 * working format given to GEGL.
 */
#include "layer_buffers.h"

#include <opencv2/core.hpp>

#include "host_pixels.h"

namespace solvane::gegl_op {
namespace {

// The type of GEGL's pixels in the working format: four elements of the layer's depth.
int pixel_type(const LayerFormat& format) {
  return CV_MAKETYPE(imageio::host_element_depth(format.depth), 4);
}

cv::Mat view(minihost::Image& image) {
  return imageio::host_frame_view(image.depth(), image.width(), image.height(), image.row(0),
                                  static_cast<std::size_t>(image.rowbytes()));
}

void set_pixels(GeglBuffer* output, const GeglRectangle& area, int level, const LayerFormat& format,
                const cv::Mat& pixels) {
  // The rowstride is the mat's own step, so GEGL reads each row where the mat puts it.
  gegl_buffer_set(output, &area, level, format.working, pixels.data,
                  static_cast<gint>(pixels.step));
}

}  // namespace

minihost::Image read_layer(GeglBuffer* input, const GeglRectangle& area, int level,
                           const LayerFormat& format) {
  cv::Mat pixels(area.height, area.width, pixel_type(format));
  // The scale 1/2^level matches an area already given in that level's pixels: level 2 reads at
  // 0.25. GEGL_ABYSS_NONE gives zeros outside the input.
  gegl_buffer_get(input, &area, 1.0 / (1 << level), format.working, pixels.data,
                  static_cast<gint>(pixels.step), GEGL_ABYSS_NONE);
  minihost::Image layer(format.depth, area.width, area.height);
  imageio::file_to_host(pixels, view(layer), imageio::ChannelOrder::rgb);
  return layer;
}

void write_image(GeglBuffer* output, const GeglRectangle& area, int level,
                 const LayerFormat& format, minihost::Image& image) {
  set_pixels(output, area, level, format,
             imageio::host_to_file(view(image), imageio::ChannelOrder::rgb));
}

void write_transparent(GeglBuffer* output, const GeglRectangle& area, int level,
                       const LayerFormat& format) {
  // Zeros in every channel are transparent black in any of the working models.
  set_pixels(output, area, level, format,
             cv::Mat::zeros(area.height, area.width, pixel_type(format)));
}

}  // namespace solvane::gegl_op
