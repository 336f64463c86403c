#include "frame_pool.h"

#include <algorithm>
#include <cstdlib>

#include "frame_memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOLVANE_ASAN 1
#endif

#if defined(SOLVANE_ASAN)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace solvane {
namespace minihost {
namespace {

// Under AddressSanitizer a kept block is poisoned as a whole, so that a use after the block was
// given back is reported even though the heap never saw it freed; a block handed out is open
// only up to the size asked for, so that a write past it is reported too.
void close_block(void* block, std::size_t bytes) {
  ASAN_POISON_MEMORY_REGION(block, bytes);
}

void open_block(void* block, std::size_t size, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, bytes - size);
}

void free_block(void* block, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  std::free(block);
}

}  // namespace

FramePool::FramePool(std::size_t cap_bytes) : fixed_cap_(cap_bytes) {}

FramePool::~FramePool() {
  release();
}

std::size_t FramePool::size_class(std::size_t size) {
  if (size < kSmallestPooled) return size;
  std::size_t power = kSmallestPooled;
  while (power <= size / 2) power *= 2;
  const std::size_t step = power / 8;
  const std::size_t rounded = (size + step - 1) / step * step;
  return rounded < size ? size : rounded;  // no class above the largest size_t step
}

void* FramePool::take(std::size_t size) noexcept {
  const std::size_t bytes = size_class(size);
  if (bytes < kSmallestPooled) return std::malloc(bytes ? bytes : 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    live_bytes_ += bytes;
    peak_live_bytes_ = std::max(peak_live_bytes_, live_bytes_);
    // The block given back last is the likeliest to be in the cache still.
    for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
      if (kept->bytes != bytes) continue;
      void* block = kept->block;
      kept_bytes_ -= bytes;
      kept_.erase(std::next(kept).base());
      ++reused_;
      open_block(block, size, bytes);
      return block;
    }
    ++fresh_;
  }
  void* block = std::malloc(bytes);
  if (block == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_bytes_ -= bytes;
    return nullptr;
  }
  advise_frame_memory(block, bytes);
  open_block(block, size, bytes);
  return block;
}

void FramePool::give(void* block, std::size_t size) noexcept {
  const std::size_t bytes = size_class(size);
  if (bytes < kSmallestPooled) {
    std::free(block);
    return;
  }
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  live_bytes_ -= bytes;
  if (released_ || bytes > cap()) {
    free_block(block, bytes);
    return;
  }
  trim_to(cap() - bytes);
  close_block(block, bytes);
  kept_.push_back({block, bytes});
  kept_bytes_ += bytes;
}

void FramePool::release() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  trim_to(0);
}

FramePool::Counts FramePool::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {kept_.size(), kept_bytes_, cap(), reused_, fresh_};
}

std::size_t FramePool::cap() const {
  return fixed_cap_ != 0 ? fixed_cap_ : peak_live_bytes_;
}

void FramePool::trim_to(std::size_t bytes) {
  while (kept_bytes_ > bytes) {
    free_block(kept_.front().block, kept_.front().bytes);
    kept_bytes_ -= kept_.front().bytes;
    kept_.pop_front();
  }
}

}  // namespace minihost
}  // namespace solvane
