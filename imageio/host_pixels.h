// Conversions between image files and the host's pixel layout.
//
// A host frame is a cv::Mat with four channels in the host's order (alpha, red, green, blue),
// straight (not premultiplied) colour, and the element type of its depth: CV_8U for 8 bits
// (full value 255), CV_16U for 16 bits (full value 32768, not 65535) and CV_32F for 32 bits
// (full value 1.0). A file image is what the readers of image_file.h give and the writers take:
// 1 (grey), 2 (grey, alpha), 3 (blue, green, red) or 4 (blue, green, red, alpha) channels of
// CV_8U, CV_16U or CV_32F. Other programs' buffers (GEGL's) hold red, green, blue instead; the
// conversions take the order of the colour channels as an argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

namespace solvane::imageio {

// The order of the colour channels of a file image with 3 or 4 channels: blue, green, red (as
// OpenCV and the readers of image_file.h hold them) or red, green, blue; alpha comes last.
enum class ChannelOrder { bgr, rgb };

// A 16-bit file value (0..65535) on the host's 16-bit scale: round(v * 32768 / 65535).
std::uint16_t file16_to_host(std::uint16_t v);
// A host 16-bit value back on the file's scale: min(65535, round(h * 65535 / 32768)).
std::uint16_t host16_to_file(std::uint16_t h);

// The host depth (8, 16 or 32) that holds a file of this element depth as stored.
int natural_host_depth(int cv_depth);
// The element type of a host frame of depth 8, 16 or 32.
int host_element_depth(int host_depth);

// A host frame over pixels held elsewhere (a host image's rows): depth 8, 16 or 32, rows rowbytes
// apart, no copy; empty when width or height is 0.
cv::Mat host_frame_view(int host_depth, int width, int height, void* pixels, std::size_t rowbytes);

// A file image as a host frame of host_depth. Missing alpha becomes full; grey fills red, green
// and blue. At the file's natural depth values are kept as stored (16-bit files rescaled as
// above); across depths they are rescaled to the new full value, rounded and saturated.
cv::Mat file_to_host(const cv::Mat& file, int host_depth, ChannelOrder order = ChannelOrder::bgr);
// The same into host, an existing host frame (or a view of one) of the file's size, whose element
// type gives the depth.
void file_to_host(const cv::Mat& file, const cv::Mat& host, ChannelOrder order = ChannelOrder::bgr);

// A host frame as a four-channel file image (the colour channels in order, then alpha) of the
// same depth; 16-bit values are put back on the file's scale.
cv::Mat host_to_file(const cv::Mat& host_frame, ChannelOrder order = ChannelOrder::bgr);

}  // namespace solvane::imageio
