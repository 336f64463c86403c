#include "frame_allocator.h"

#include <mutex>
#include <opencv2/core.hpp>

#include "frame_memory.h"

namespace solvane::cli {
namespace {

// OpenCV's standard allocation (the same steps, the same flags), with the memory taken from a
// frame pool when one is set, else from OpenCV's heap with the huge-page advice given before
// anything touches it. A pooled block carries its pool, so that it goes back there whatever pool
// is current when the image goes.
class FrameMatAllocator : public cv::MatAllocator {
 public:
  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                         cv::AccessFlag, cv::UMatUsageFlags) const override {
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
      if (step) {
        if (data && step[i] != cv::Mat::AUTO_STEP) {
          CV_Assert(total <= step[i]);
          total = step[i];
        } else {
          step[i] = total;
        }
      }
      total *= sizes[i];
    }
    auto* block = new cv::UMatData(this);
    block->size = total;
    if (data) {
      block->data = block->origdata = static_cast<uchar*>(data);
      block->flags |= cv::UMatData::USER_ALLOCATED;
      return block;
    }
    std::shared_ptr<minihost::FramePool> source = pool();
    if (source) {
      data = source->take(total);
      block->allocatorContext = source;
    } else if ((data = cv::fastMalloc(total))) {
      minihost::advise_frame_memory(data, total);
    }
    if (!data) {
      delete block;
      CV_Error(cv::Error::StsNoMem, "no memory for an image");
    }
    block->data = block->origdata = static_cast<uchar*>(data);
    return block;
  }
  bool allocate(cv::UMatData* block, cv::AccessFlag, cv::UMatUsageFlags) const override {
    return block != nullptr;
  }
  void deallocate(cv::UMatData* block) const override {
    if (!block) return;
    CV_Assert(block->urefcount == 0 && block->refcount == 0);
    if (!(block->flags & cv::UMatData::USER_ALLOCATED)) {
      if (block->allocatorContext) {
        std::static_pointer_cast<minihost::FramePool>(block->allocatorContext)
            ->give(block->origdata, block->size);
      } else {
        cv::fastFree(block->origdata);
      }
    }
    delete block;
  }

  void set_pool(std::shared_ptr<minihost::FramePool> pool) {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_ = std::move(pool);
  }

 private:
  std::shared_ptr<minihost::FramePool> pool() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pool_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<minihost::FramePool> pool_;
};

FrameMatAllocator& frame_allocator() {
  static FrameMatAllocator allocator;
  return allocator;
}

}  // namespace

void use_frame_memory_for_images() {
  cv::Mat::setDefaultAllocator(&frame_allocator());
}

void draw_images_from(std::shared_ptr<minihost::FramePool> pool) {
  frame_allocator().set_pool(std::move(pool));
}

}  // namespace solvane::cli
