// Runs of set pixels along a mask row. A clear pixel of a row is nearer to the set pixels beside
// it than anything beyond it, so the distance transforms measure each run of set pixels between
// the clear pixels that bound it and skip the clear ones, in most frames the larger part of a row.
#pragma once

#include <cstdint>
#include <cstring>

namespace solvane {

// The first column from x on whose mask byte is non-zero, or width; eight bytes at a time, as
// long clear stretches are the common case.
inline int next_set(const unsigned char* mask_row, int x, int width) {
  for (; x + 8 <= width; x += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, mask_row + x, sizeof bytes);
    if (bytes) break;
  }
  while (x < width && !mask_row[x]) ++x;
  return x;
}

// The first column from x on whose mask byte is zero, or width.
inline int next_clear(const unsigned char* mask_row, int x, int width) {
  const void* found = std::memchr(mask_row + x, 0, std::size_t(width - x));
  return found ? int(static_cast<const unsigned char*>(found) - mask_row) : width;
}

}  // namespace solvane
