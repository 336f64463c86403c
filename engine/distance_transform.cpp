// Exact Euclidean distance transform, separable in two passes.
//
// Column pass: every pixel gets the distance to the nearest clear pixel of its own column, an
// integer, kept in dist itself (a float holds every integer up to 2^24 exactly). Row pass: the
// squared distance of pixel x of a row is min over columns i of (x - i)^2 + g(i)^2, the lower
// envelope of parabolas with apexes at (i, g(i)^2), built and read in linear time per row.
//
// Squared distances are integers, kept in 64 bits: beyond 2^16 pixels a side they no longer fit
// 32-bit integers, and beyond 2^24 no longer a float. The square root is taken in double
// precision and rounded to float once, which gives the correctly rounded float distance for
// every squared distance (the same bits as OpenCV's own transform where that one is right).
#include "distance_transform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "column_sweep.h"
#include "mask_runs.h"

namespace solvane {
namespace {

// Column distance of a column without any clear pixel: such a column takes no part in any row.
constexpr float kNoClearInColumn = std::numeric_limits<float>::infinity();

// Each pass is cut into several pieces per worker: rows through a large shape cost more than
// rows beside it, and a worker may be held up by other processes, so equal halves would leave a
// worker idle. Column bands of UHD frames stay about a thousand bytes wide, long enough for each
// row access to run along memory.
constexpr int kPiecesPerThread = 8;

// One row of the bottom-up sweep: the nearer of the distance from above and the one in the row
// below plus one. In OpenCV's vector types, as the top-down sweep (column_sweep.h).
void sweep_up(const float* below, float* d, int begin, int end) {
  int x = begin;
#if CV_SIMD
  const cv::v_float32 one = cv::vx_setall_f32(1.0f);
  for (; x + cv::v_float32::nlanes <= end; x += cv::v_float32::nlanes) {
    cv::v_store(d + x, cv::v_min(cv::vx_load(d + x), cv::vx_load(below + x) + one));
  }
#endif
  for (; x < end; ++x) d[x] = std::min(d[x], below[x] + 1.0f);
}

// Top-down then bottom-up distance to the nearest clear pixel of the same column, for the
// columns [begin, end). Row by row, so that the inner loops run along memory.
void column_pass(const cv::Mat& mask, cv::Mat& dist, int begin, int end) {
  const int rows = mask.rows;
  {
    const unsigned char* m = mask.ptr<unsigned char>(0);
    float* d = dist.ptr<float>(0);
    for (int x = begin; x < end; ++x) d[x] = m[x] ? kNoClearInColumn : 0.0f;
  }
  for (int y = 1; y < rows; ++y) {
    sweep_down(mask.ptr<unsigned char>(y), dist.ptr<float>(y - 1), dist.ptr<float>(y), begin, end);
  }
  for (int y = rows - 2; y >= 0; --y) {
    sweep_up(dist.ptr<float>(y + 1), dist.ptr<float>(y), begin, end);
  }
}

// The lower envelope of one row's parabolas: parabola k has its apex at column apex[k], height
// height[k] (the squared column distance there) and is the lowest from column start[k] on.
struct Envelope {
  explicit Envelope(int width) : apex(width), start(width), height(width), squared(width) {}
  std::vector<int> apex;
  std::vector<int> start;
  std::vector<std::int64_t> height;
  std::vector<double> squared;  // the row's squared distances, then their roots
};

inline std::int64_t parabola(int x, int apex, std::int64_t height) {
  const std::int64_t dx = x - apex;
  return dx * dx + height;
}

// Builds the envelope of the row's finite column distances; returns its parabola count.
int build_envelope(const float* column_distance, int width, Envelope& env) {
  int top = -1;
  for (int u = 0; u < width; ++u) {
    const float g = column_distance[u];
    if (g == kNoClearInColumn) continue;
    const std::int64_t hu = std::int64_t(g) * std::int64_t(g);
    while (top >= 0 && parabola(env.start[top], env.apex[top], env.height[top]) >
                           parabola(env.start[top], u, hu)) {
      --top;
    }
    int from = 0;
    if (top >= 0) {
      // The top parabola i is not above u at its own start, which makes this numerator
      // non-negative: the quotient is the last column where i stays lowest.
      const int i = env.apex[top];
      const std::int64_t numerator =
          (std::int64_t(u) * u - std::int64_t(i) * i) + (hu - env.height[top]);
      const std::int64_t denominator = 2 * std::int64_t(u - i);
      if (numerator >= denominator * (width - 1)) continue;  // u is never the lowest
      from = int(numerator / denominator) + 1;
    }
    ++top;
    env.apex[top] = u;
    env.start[top] = from;
    env.height[top] = hu;
  }
  return top + 1;
}

// Replaces the column distances of a stretch of a row by the Euclidean distances; false when
// no column of the stretch has a clear pixel.
bool distances_of_stretch(float* stretch, int width, Envelope& env) {
  int k = build_envelope(stretch, width, env) - 1;
  if (k < 0) return false;
  double* squared = env.squared.data();
  for (int x = width - 1; x >= 0; --x) {
    squared[x] = double(parabola(x, env.apex[k], env.height[k]));
    if (x == env.start[k]) --k;
  }
  cv::hal::sqrt64f(squared, squared, width);
  for (int x = 0; x < width; ++x) stretch[x] = float(squared[x]);
  return true;
}

// Replaces the column distances of one row by the Euclidean distances. Each run of set pixels
// needs only the columns from the clear pixel before it to the clear pixel after it, and clear
// pixels (distance 0 already) need no work (mask_runs.h).
void row_pass(const unsigned char* mask_row, float* row, int width, Envelope& env) {
  for (int x = next_set(mask_row, 0, width); x < width; x = next_set(mask_row, x, width)) {
    const int end = next_clear(mask_row, x, width);
    const int first = x > 0 ? x - 1 : 0;
    const int last = end < width ? end : width - 1;
    if (!distances_of_stretch(row + first, last - first + 1, env)) {
      // A whole row without a column holding a clear pixel: the image holds none.
      std::fill(row, row + width, kNoEdgeDistance);
      return;
    }
    x = end;
  }
}

class ColumnPass : public cv::ParallelLoopBody {
 public:
  ColumnPass(const cv::Mat& mask, cv::Mat& dist, int band)
      : mask_(mask), dist_(dist), band_(band) {}
  void operator()(const cv::Range& bands) const override {
    const int begin = bands.start * band_;
    const int end = std::min(bands.end * band_, mask_.cols);
    column_pass(mask_, dist_, begin, end);
  }

 private:
  const cv::Mat& mask_;
  cv::Mat& dist_;
  int band_;
};

class RowPass : public cv::ParallelLoopBody {
 public:
  RowPass(const cv::Mat& mask, cv::Mat& dist) : mask_(mask), dist_(dist) {}
  void operator()(const cv::Range& rows) const override {
    Envelope env(dist_.cols);
    for (int y = rows.start; y < rows.end; ++y)
      row_pass(mask_.ptr<unsigned char>(y), dist_.ptr<float>(y), dist_.cols, env);
  }

 private:
  const cv::Mat& mask_;
  cv::Mat& dist_;
};

}  // namespace

void exact_distance_transform(const cv::Mat& mask, cv::Mat& dist) {
  CV_Assert(mask.type() == CV_8UC1 && dist.type() == CV_32FC1 && dist.size() == mask.size());
  if (mask.empty()) return;
  const int threads = std::max(1, cv::getNumThreads());
  const int pieces = threads * kPiecesPerThread;
  const int band = (mask.cols + pieces - 1) / pieces;
  cv::parallel_for_(cv::Range(0, (mask.cols + band - 1) / band), ColumnPass(mask, dist, band));
  cv::parallel_for_(cv::Range(0, mask.rows), RowPass(mask, dist), pieces);
}

}  // namespace solvane
