// The lower envelope of parabolas (x − apex)² + height over integer positions, in exact 64-bit
// integers: each set pixel's squared distance is the envelope of the clear columns' parabolas
// read at its own column.
#pragma once

#include <cstdint>
#include <vector>

namespace solvane {

class LowerEnvelope {
 public:
  explicit LowerEnvelope(int capacity) : apex_(capacity), start_(capacity), height_(capacity) {}

  // Forgets every parabola; the envelope is then wanted on the positions [lo, hi].
  void reset(int lo, int hi) {
    lo_ = lo;
    hi_ = hi;
    count_ = 0;
    cursor_ = 0;
  }

  // Adds a parabola whose apex lies right of every apex added since reset. Apexes and heights
  // stay below 2^31 and 2^62: every sum below fits 64 bits.
  void add(int apex, std::int64_t height) {
    while (count_ > 0 && at_position(count_ - 1, start_[count_ - 1]) >
                             parabola(start_[count_ - 1], apex, height)) {
      --count_;
    }
    int from = lo_;
    if (count_ > 0) {
      // The top parabola is not above the new one at its own start, which makes the numerator
      // non-negative: the quotient is the last position where the top one stays lowest.
      const std::int64_t top = apex_[count_ - 1];
      const std::int64_t rise = height - height_[count_ - 1];
      // Of equal heights (the two ends of a block, a flat stretch) the nearer apex is the lower:
      // the midpoint, without a division, which would hold up the next parabola.
      const std::int64_t last =
          rise == 0 ? (top + apex) / 2
                    : ((std::int64_t{apex} * apex - top * top) + rise) / (2 * (apex - top));
      if (last >= hi_) return;  // never the lowest within [lo, hi]
      from = static_cast<int>(last) + 1;
    }
    apex_[count_] = apex;
    start_[count_] = from;
    height_[count_] = height;
    ++count_;
  }

  // The envelope at every position of [lo, hi], into values[0 .. hi − lo]: from the right,
  // where the next parabola to the left takes over only at its start.
  void read_all(double* values) const {
    int k = count_ - 1;
    for (int x = hi_; x >= lo_; --x) {
      values[x - lo_] = static_cast<double>(at_position(k, x));
      if (x == start_[k]) --k;
    }
  }

  // The envelope at x; x must not decrease between calls after an add.
  std::int64_t at(int x) {
    while (cursor_ + 1 < count_ && start_[cursor_ + 1] <= x) ++cursor_;
    return at_position(cursor_, x);
  }

 private:
  static std::int64_t parabola(int x, int apex, std::int64_t height) {
    const std::int64_t dx = std::int64_t{x} - apex;
    return dx * dx + height;
  }
  std::int64_t at_position(int k, int x) const { return parabola(x, apex_[k], height_[k]); }

  std::vector<int> apex_;
  std::vector<int> start_;  // the first position where the parabola is the lowest
  std::vector<std::int64_t> height_;
  int count_ = 0;
  int cursor_ = 0;
  int lo_ = 0;
  int hi_ = 0;
};

}  // namespace solvane
