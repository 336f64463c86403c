// Warm memory for frames: frame-sized blocks given back after one frame serve the next.
//
// A compositing host keeps its own memory pools, so an effect's second frame finds its frame
// buffers and working images already mapped. Without a pool every frame-sized block of a UHD
// frame is a fresh mapping from the system: faulted in page by page, zeroed by the kernel and
// unmapped again on free. On a virtual machine whose freed memory is handed back to the
// hypervisor (free page reporting), touching that memory again costs several times more, and how
// much of it a frame meets varies from run to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

namespace solvane {
namespace minihost {

class FramePool {
 public:
  // Blocks smaller than this are left to the heap, which keeps small blocks warm on its own.
  static constexpr std::size_t kSmallestPooled = std::size_t{64} << 10;

  // cap_bytes bounds the bytes kept for reuse. 0: the cap follows the most bytes ever handed out
  // at once, so that a sequence rendered N frames at a time keeps N frames' working blocks and
  // never more memory than its busiest moment held.
  explicit FramePool(std::size_t cap_bytes = 0);
  ~FramePool();
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  // The size class of a request: 8 classes per doubling from kSmallestPooled up, so that a
  // frame's blocks recur in the same class from frame to frame and a block wastes at most an
  // eighth of its size. Smaller requests are their own class.
  static std::size_t size_class(std::size_t size);

  // A block of at least size bytes: a kept block of the same class, else fresh memory (advised
  // for huge pages). Null when the system has no memory. Never throws.
  void* take(std::size_t size) noexcept;
  // Gives back a block take() handed out, with the size asked for. Kept while the pool stays
  // within its cap (the blocks given back longest ago make room first), else freed.
  void give(void* block, std::size_t size) noexcept;
  // Frees every kept block; blocks given back later are freed at once. For the host's teardown,
  // while images made from the pool may still be alive.
  void release() noexcept;

  struct Counts {
    std::size_t kept_blocks = 0;
    std::size_t kept_bytes = 0;
    std::size_t cap_bytes = 0;
    std::uint64_t reused = 0;  // takes served by a kept block
    std::uint64_t fresh = 0;   // pooled-size takes that needed fresh memory
  };
  Counts counts() const;

 private:
  struct Kept {
    void* block;
    std::size_t bytes;  // the class size
  };
  std::size_t cap() const;
  void trim_to(std::size_t bytes);

  mutable std::mutex mutex_;
  const std::size_t fixed_cap_;
  std::list<Kept> kept_;  // oldest first
  std::size_t kept_bytes_ = 0;
  std::size_t live_bytes_ = 0;  // pooled-size blocks handed out and not given back
  std::size_t peak_live_bytes_ = 0;
  bool released_ = false;
  std::uint64_t reused_ = 0;
  std::uint64_t fresh_ = 0;
};

}  // namespace minihost
}  // namespace solvane
