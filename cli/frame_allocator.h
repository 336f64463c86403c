// Where the command's own images (decoded files, images to encode) and OpenCV's working images
// get their memory.
#pragma once

#include <memory>

#include "frame_pool.h"

namespace solvane::cli {

// Makes OpenCV's default allocator give every new image memory advised like the embedded host's
// frames (huge pages where the system offers them). Call once, before any image is made; the
// allocator lives as long as the process.
void use_frame_memory_for_images();

// After this call new images come from pool (null: from the heap again), the pool the embedded
// host draws its frames from: a decoded file given back before the render serves the render's
// output, and OpenCV's working images inside the plug-in reuse theirs from frame to frame.
// Images made earlier go back where they came from. Call while no image is being made.
void draw_images_from(std::shared_ptr<minihost::FramePool> pool);

}  // namespace solvane::cli
