// The compressed image data of an RGBA PNG, made on several threads. libpng compresses a
// frame's rows on one core; here the rows are filtered (Sub) and compressed in bands, each band
// a run of deflate blocks ended on a byte boundary, and the bands joined into one zlib stream
// with the checksum combined from theirs, which any PNG reader decodes as usual.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace solvane::imageio {

// The zlib stream for the IDAT chunks of bgra (blue, green, red, alpha; 8 or 16-bit) stored as
// RGBA of the same depth, without interlacing, each row with the Sub filter; in at most
// max_bands bands of at least 64 rows, each on a thread of its own.
std::vector<unsigned char> png_image_data(const cv::Mat& bgra, int level, int strategy,
                                          int max_bands);

}  // namespace solvane::imageio
