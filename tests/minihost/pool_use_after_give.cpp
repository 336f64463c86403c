// Built only under AddressSanitizer, run by ctest expecting the sanitizer's report: a frame block
// written after it went back to the pool. The pool keeps the block mapped for the next frame, so
// the heap never sees it freed; the pool's poisoning must make the write show all the same.
#include <cstdio>
#include <cstring>

#include "frame_pool.h"

int main() {
  solvane::minihost::FramePool pool;
  constexpr std::size_t kSize = std::size_t{4} << 20;
  auto* block = static_cast<volatile char*>(pool.take(kSize));
  block[0] = 1;
  pool.give(const_cast<char*>(block), kSize);
  block[kSize / 2] = 2;  // the use after the block was given back
  std::puts("the write to a pooled block went unnoticed");
  return 0;
}
