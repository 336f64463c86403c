/*
 * Passes a plane unchanged to the sink, one band of full-width rows per call.
 */
#include "block_sink.h"

#include "row_bands.h"

namespace solvane {

void emit_plane(const cv::Mat& plane, const BlockSink& sink) {
  for_row_bands(plane.rows,
                [&](int first, int end) { sink(cv::Point(0, first), plane.rowRange(first, end)); });
}

}  // namespace solvane
