// The top-down sweep of the distance transforms' column passes. Written with OpenCV's vector
// types: compilers leave these loops scalar (a select on a mask byte, a minimum), and a column
// pass, which only streams through memory, runs about twice as fast several lanes at a time. The
// values are the same.
#pragma once

#include <cstring>
#include <opencv2/core/hal/intrin.hpp>

namespace solvane {

// One row of the top-down sweep: on a set pixel the distance in the row above plus one, on a
// clear one 0.
inline void sweep_down(const unsigned char* m, const float* above, float* d, int begin, int end) {
  int x = begin;
#if CV_SIMD
  const cv::v_float32 one = cv::vx_setall_f32(1.0f);
  // The library loads the mask bytes of a vector as one int, which must be aligned: copied to an
  // aligned buffer first (the same single load once compiled), they may start at any column.
  alignas(16) unsigned char bytes[cv::v_float32::nlanes];
  for (; x + cv::v_float32::nlanes <= end; x += cv::v_float32::nlanes) {
    std::memcpy(bytes, m + x, sizeof bytes);
    const cv::v_uint32 set = cv::vx_load_expand_q(bytes) != cv::vx_setzero_u32();
    cv::v_store(d + x, (cv::vx_load(above + x) + one) & cv::v_reinterpret_as_f32(set));
  }
#endif
  for (; x < end; ++x) d[x] = m[x] ? above[x] + 1.0f : 0.0f;
}

}  // namespace solvane
