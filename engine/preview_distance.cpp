// A preview's distances from the layer's mask, with the bits of the full-size path.
//
// cv::resize INTER_LINEAR maps layer pixel x to the full-size position (x + 0.5)·n − 0.5: for an
// odd factor n the centre column of block x, weights 1 and 0; for an even one the two middle
// columns, weights 1/2 each. So block (x, y) is read at 1, 2 or 4 positions, all inside it:
// - Column pass, at the layer's size: for each set pixel, the blocks up to the nearest clear
//   block above it and down to the nearest one below. The distance from a sampled full row to the
//   nearest clear pixel of its column follows from them in closed form (column_distance).
// - Row pass, for each sampled full row: the nearest point of a block to a column outside it is
//   one of the block's two end columns, and inside it the column itself. So the squared distance
//   at column X is the lower envelope of the parabolas at the ends of the blocks, or the block's
//   own squared column distance where that is less. An end whose neighbouring block is no higher
//   is never the nearest: about half the ends take no part.
// The squared distances are the integers the full-size transform finds, rooted the same way, and
// combined in the reduction's order of operations. Measured on a UHD comp's mask, both sides, the
// work at 1/2 is about 0.7 of the full-size transform's and at 1/4 about 0.2, every layer size
// from 8 × 8 up faster than the full-size path.
#include "preview_distance.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "column_sweep.h"
#include "distance_transform.h"
#include "host_image.h"
#include "lower_envelope.h"
#include "mask_runs.h"

namespace solvane {
namespace {

// The reduction computes its source positions in single precision: up to 2^23 they hold every
// half-pixel position exactly, so that its samples fall where the blocks say.
constexpr int kLargestFullExtent = 1 << 23;

// Column distance where no block of the column is clear: such a column takes no part in any row.
constexpr float kNoClearBlock = std::numeric_limits<float>::infinity();

// As in the full-size transform: several pieces per worker keep both busy when rows through a
// shape cost more than rows beside it.
constexpr int kPiecesPerThread = 8;

// The reduction on two exact factors of 2 is the library's area average, whose vector loop
// (4 lanes on its 128-bit baseline) adds (a + b) + (c + d) and whose scalar loop for the rest of
// each row adds ((a + b) + c) + d.
constexpr int kAreaLanes = 4;

// Where the reduction reads a block of side n: at offset first from the block's start, and when
// count is 2 at first + 1 as well, each then weighted 1/2.
struct Samples {
  int count;
  int first;
};

Samples samples_in_block(int n) {
  return n % 2 ? Samples{1, (n - 1) / 2} : Samples{2, n / 2 - 1};
}

// The distance from full row offset of a block of n rows to the nearest clear pixel of its
// column, given the blocks up to the nearest clear block above (0 when the block itself is clear)
// and down to the nearest clear block below. Every value is an integer below 2^24: exact.
inline float column_distance(float up, float down, int n, int offset) {
  if (up == 0.0f) return 0.0f;
  return std::min((up - 1.0f) * n + (offset + 1), down * n - offset);
}

// column_distance for count blocks of a block row, into g. In OpenCV's vector types, as the
// sweeps: compilers leave the select scalar.
void column_distances(const float* up, const float* down, int n, int offset, float* g, int count) {
  int x = 0;
#if CV_SIMD
  const cv::v_float32 zero = cv::vx_setzero_f32();
  const cv::v_float32 one = cv::vx_setall_f32(1.0f);
  const cv::v_float32 side = cv::vx_setall_f32(static_cast<float>(n));
  const cv::v_float32 past_above = cv::vx_setall_f32(static_cast<float>(offset + 1));
  const cv::v_float32 before_below = cv::vx_setall_f32(static_cast<float>(offset));
  for (; x + cv::v_float32::nlanes <= count; x += cv::v_float32::nlanes) {
    const cv::v_float32 u = cv::vx_load(up + x);
    const cv::v_float32 nearer =
        cv::v_min((u - one) * side + past_above, cv::vx_load(down + x) * side - before_below);
    cv::v_store(g + x, cv::v_select(u == zero, zero, nearer));
  }
#endif
  for (; x < count; ++x) g[x] = column_distance(up[x], down[x], n, offset);
}

// For the columns [begin, end) of each block row, the blocks up to the nearest clear block above
// (top-down, into up) and down to the nearest clear block below (bottom-up, into down); 0 on a
// clear block. Beyond the mask's first and last rows there is no clear block.
void column_pass(const cv::Mat& mask, cv::Mat up, cv::Mat down, int begin, int end) {
  const std::vector<float> beyond(end - begin, kNoClearBlock);
  const int last = mask.rows - 1;
  sweep_down(mask.ptr<unsigned char>(0) + begin, beyond.data(), up.ptr<float>(0) + begin, 0,
             end - begin);
  sweep_down(mask.ptr<unsigned char>(last) + begin, beyond.data(), down.ptr<float>(last) + begin, 0,
             end - begin);
  for (int y = 1; y <= last; ++y) {
    sweep_down(mask.ptr<unsigned char>(y), up.ptr<float>(y - 1), up.ptr<float>(y), begin, end);
    sweep_down(mask.ptr<unsigned char>(last - y), down.ptr<float>(last - y + 1),
               down.ptr<float>(last - y), begin, end);
  }
}

inline std::int64_t squared(float column_distance) {
  const auto g = static_cast<std::int64_t>(column_distance);
  return g * g;
}

// The distances at the sampled columns of one sampled full row, whose column distances by block
// are g, into out (s.count entries per block). Only runs of set blocks are measured; the clear
// blocks that bound a run give the parabolas nearest to it.
void sampled_row(const unsigned char* mask_row, const float* g, int width, int n, Samples s,
                 LowerEnvelope& envelope, double* out) {
  int measured = 0;  // the blocks before it are written
  for (int x = next_set(mask_row, 0, width); x < width; x = next_set(mask_row, x, width)) {
    const int end = next_clear(mask_row, x, width);
    std::fill(out + measured * s.count, out + x * s.count, 0.0);
    const int first = x > 0 ? x - 1 : 0;
    const int last = end < width ? end : width - 1;
    envelope.reset(x * n + s.first, (end - 1) * n + s.first + s.count - 1);
    for (int b = first; b <= last; ++b) {
      const float h = g[b];
      if (h == kNoClearBlock) continue;
      // A block's left end is its nearest column only for the columns left of it, and there
      // the block before it is at least as near unless higher; likewise its right end and the
      // block after it. The block's own columns take its own column distance below.
      const bool left = b == first || g[b - 1] > h;
      const bool right = b == last || g[b + 1] > h;
      if (n == 1) {
        if (left || right) envelope.add(b, squared(h));
        continue;
      }
      if (left) envelope.add(b * n, squared(h));
      if (right) envelope.add(b * n + n - 1, squared(h));
    }
    if (n == 2) {
      // Every column of the run is a sample: read in one sweep, then held to the own blocks.
      envelope.read_all(out + x * s.count);
      for (int b = x; b < end; ++b) {
        if (g[b] == kNoClearBlock) continue;
        const double own = static_cast<double>(squared(g[b]));
        out[2 * b] = std::min(out[2 * b], own);
        out[2 * b + 1] = std::min(out[2 * b + 1], own);
      }
    } else {
      for (int b = x; b < end; ++b) {
        const std::int64_t own =
            g[b] == kNoClearBlock ? std::numeric_limits<std::int64_t>::max() : squared(g[b]);
        for (int j = 0; j < s.count; ++j) {
          out[b * s.count + j] = double(std::min(envelope.at(b * n + s.first + j), own));
        }
      }
    }
    cv::hal::sqrt64f(out + x * s.count, out + x * s.count, (end - x) * s.count);
    measured = x = end;
  }
  std::fill(out + measured * s.count, out + width * s.count, 0.0);
}

// The reduction's value of each block from its rooted samples: row r0 (and r1 for a second
// sampled row), s.count samples per block. Halving is exact, so the library's products by 1/2
// and sums come down to the sums below, scaled once.
void reduce_row(const double* r0, const double* r1, int width, Samples sx, Samples sy, bool area,
                float* out) {
  const auto f = [](double v) { return static_cast<float>(v); };
  if (sx.count == 1 && sy.count == 1) {
    for (int x = 0; x < width; ++x) out[x] = f(r0[x]);
  } else if (sy.count == 1) {
    for (int x = 0; x < width; ++x) out[x] = (f(r0[2 * x]) + f(r0[2 * x + 1])) * 0.5f;
  } else if (sx.count == 1) {
    for (int x = 0; x < width; ++x) out[x] = (f(r0[x]) + f(r1[x])) * 0.5f;
  } else {
    const int paired = area ? width - width % kAreaLanes : width;
    for (int x = 0; x < paired; ++x) {
      out[x] = ((f(r0[2 * x]) + f(r0[2 * x + 1])) + (f(r1[2 * x]) + f(r1[2 * x + 1]))) * 0.25f;
    }
    for (int x = paired; x < width; ++x) {
      out[x] = (((f(r0[2 * x]) + f(r0[2 * x + 1])) + f(r1[2 * x])) + f(r1[2 * x + 1])) * 0.25f;
    }
  }
}

}  // namespace

cv::Size preview_factors(cv::Size layer, cv::Size full_size) {
  if (layer.empty()) return cv::Size();
  const bool whole = full_size.width % layer.width == 0 && full_size.height % layer.height == 0;
  if (!whole || full_size.width > kLargestFullExtent || full_size.height > kLargestFullExtent) {
    return cv::Size();
  }
  return cv::Size(full_size.width / layer.width, full_size.height / layer.height);
}

void preview_distance_transform(PF_InData* in_data, const cv::Mat& mask, cv::Mat& dist,
                                cv::Size factors) {
  CV_Assert(mask.type() == CV_8UC1 && dist.type() == CV_32FC1 && dist.size() == mask.size() &&
            !mask.empty() && factors.width >= 1 && factors.height >= 1);
  if (cv::countNonZero(mask) == static_cast<int>(mask.total())) {
    // Without a clear pixel the full-size distances are all kNoEdgeDistance, and so is any
    // average of them.
    dist.setTo(kNoEdgeDistance);
    return;
  }
  const Samples sx = samples_in_block(factors.width);
  const Samples sy = samples_in_block(factors.height);
  // The blocks up share the ramp's pixels: its row y is read before it is written.
  cv::Mat up = dist;
  HostImage down_image(in_data);
  create_or_raise(down_image, mask.size(), DEPTH_32F, 1);
  cv::Mat down = down_image.mat();

  const int pieces = std::max(1, cv::getNumThreads()) * kPiecesPerThread;
  const int band = (mask.cols + pieces - 1) / pieces;
  cv::parallel_for_(cv::Range(0, (mask.cols + band - 1) / band), [&](const cv::Range& bands) {
    column_pass(mask, up, down, bands.start * band, std::min(bands.end * band, mask.cols));
  });

  const bool area = factors == cv::Size(2, 2);
  const int width = mask.cols;
  cv::parallel_for_(
      cv::Range(0, mask.rows),
      [&](const cv::Range& rows) {
        // A run can span the row: two parabolas per block.
        LowerEnvelope envelope(2 * width);
        std::vector<float> g(width);
        std::vector<double> samples[2];
        for (int k = 0; k < sy.count; ++k) samples[k].resize(std::size_t(width) * sx.count);
        for (int y = rows.start; y < rows.end; ++y) {
          for (int k = 0; k < sy.count; ++k) {
            column_distances(up.ptr<float>(y), down.ptr<float>(y), factors.height, sy.first + k,
                             g.data(), width);
            sampled_row(mask.ptr<unsigned char>(y), g.data(), width, factors.width, sx, envelope,
                        samples[k].data());
          }
          reduce_row(samples[0].data(), samples[1].data(), width, sx, sy, area, dist.ptr<float>(y));
        }
      },
      pieces);
}

}  // namespace solvane
