// Scratch memory for the workers of a parallel pass, from the host, and the pass itself.
//
// A pass that needs buffers (a band of lines, a transform's work) takes them for each worker
// once, in one working image made on the calling thread, so that their memory comes from the
// host like every other image and a host that keeps its blocks (the embedded host's frame pool)
// hands the same memory to the next frame. Items are claimed one at a time, so a worker held up
// by another process leaves its share to the others.
#pragma once

#include <atomic>
#include <cstddef>
#include <opencv2/core/utility.hpp>

#include "host_image.h"
#include "pf_effect.h"

namespace solvane {

class WorkerScratch {
 public:
  // bytes for each of workers (at least 1) workers.
  WorkerScratch(PF_InData* in_data, int workers, std::size_t bytes);

  int workers() const { return workers_; }

  // Worker slot's memory: bytes bytes from a 64-byte boundary.
  void* slot(int slot) const;

 private:
  int workers_;
  std::size_t stride_;
  HostImage image_;
};

// As many workers as the library runs: one slot each.
int pass_workers();

// Calls item(i, scratch.slot(s)) for every i in 0..items-1, on up to scratch.workers() threads
// at once, s being the calling worker's own slot.
template <typename Item>
void for_each_item(int items, const WorkerScratch& scratch, const Item& item) {
  std::atomic<int> next_slot{0};
  std::atomic<int> next_item{0};
  const int workers = scratch.workers();
  // At most `workers` stripes, so no two calls of the body share a slot; a call may run more
  // than one stripe (or, nested in another parallel loop, all of them).
  cv::parallel_for_(
      cv::Range(0, workers),
      [&](const cv::Range&) {
        void* memory = scratch.slot(next_slot++);
        for (int i = next_item++; i < items; i = next_item++) item(i, memory);
      },
      workers);
}

}  // namespace solvane
