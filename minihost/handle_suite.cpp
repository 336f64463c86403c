// The handle suite: blocks of the host's frame pool, each registered with its owner command and
// lock count, so that a test sees every block left live or locked and every use of an unknown
// handle. A disposed block goes back to the pool and counts as disposed from then on.
#include <cstdio>
#include <limits>

#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

std::string handle_text(PF_Handle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void*>(handle));
  return text;
}

A_long clamp_size(A_u_longlong size) {
  const auto limit = static_cast<A_u_longlong>(std::numeric_limits<A_long>::max());
  return static_cast<A_long>(size < limit ? size : limit);
}

}  // namespace

PF_Handle CallContext::new_handle(A_u_longlong size) {
  const A_long call = next_call(Callback::new_handle);
  Event event{Callback::new_handle, call, clamp_size(size), {}, "", PF_Err_NONE};
  // A block too large for the machine must come back null, not throw.
  void* data = nullptr;
  const bool fail = faults_.fail_new_handle_at == call ||
                    (faults_.largest_handle != 0 && size > faults_.largest_handle) ||
                    size > static_cast<A_u_longlong>(std::numeric_limits<std::size_t>::max()) ||
                    !(data = host_.pool_->take(static_cast<std::size_t>(size)));
  if (fail) {
    event.result = PF_Err_OUT_OF_MEMORY;
    log(event);
    return nullptr;
  }
  // The block's own address serves as the handle: unique while the block lives.
  PF_Handle handle = reinterpret_cast<PF_Handle>(data);
  {
    std::lock_guard<std::mutex> lock(host_.mutex_);
    host_.handles_->blocks[handle] =
        Host::Handles::Block{data, static_cast<std::size_t>(size), serial_, 0};
  }
  log(event);
  return handle;
}

void* CallContext::lock_handle(PF_Handle handle) {
  std::lock_guard<std::mutex> lock(host_.mutex_);
  auto found = host_.handles_->blocks.find(handle);
  if (found == host_.handles_->blocks.end()) {
    problem("lock of unknown handle " + handle_text(handle));
    return nullptr;
  }
  ++found->second.locks;
  return found->second.data;
}

void CallContext::unlock_handle(PF_Handle handle) {
  std::lock_guard<std::mutex> lock(host_.mutex_);
  auto found = host_.handles_->blocks.find(handle);
  if (found == host_.handles_->blocks.end()) {
    problem("unlock of unknown handle " + handle_text(handle));
  } else if (found->second.locks == 0) {
    problem("unlock of handle " + handle_text(handle) + " that is not locked");
  } else {
    --found->second.locks;
  }
}

void CallContext::dispose_handle(PF_Handle handle) {
  Event event{Callback::dispose_handle, 0, 0, {}, "", PF_Err_NONE};
  {
    std::lock_guard<std::mutex> lock(host_.mutex_);
    auto found = host_.handles_->blocks.find(handle);
    if (found == host_.handles_->blocks.end()) {
      problem("dispose of unknown handle " + handle_text(handle));
      event.result = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      if (found->second.locks != 0) {
        problem("dispose of handle " + handle_text(handle) + " while locked");
      }
      host_.pool_->give(found->second.data, found->second.size);
      host_.handles_->blocks.erase(found);
    }
  }
  log(event);
}

}  // namespace minihost
}  // namespace solvane
