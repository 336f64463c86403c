// One effect instance in the embedded host, rendering frames the way the compositing host does:
// smart pre-render, then smart render with the iteration suite, through the module's entry
// function. The host keeps its output image from frame to frame, as a compositing host keeps its
// frame buffers, so that a frame measures the plug-in and not the host's allocations.
#pragma once

#include <memory>

#include "minihost.h"

namespace solvane::bench {

// The plug-in module built next to the benchmarks, loaded once.
std::shared_ptr<minihost::Module> plugin_module();

// What the benchmarks vary; every other parameter keeps its default.
struct EffectSettings {
  A_long in_out = 1;         // Inside
  A_long interpolation = 2;  // Linear
  A_long inside_threshold = 128;
  A_long outside_threshold = 128;
  A_long blur_mode = 1;  // No Blur
  A_long blur_size = 0;
};

class HostFrame {
 public:
  // input is the layer at the preview's size; downsample is 1 / the preview's reduction; module
  // the plug-in that renders.
  HostFrame(const minihost::Image& input, A_u_long downsample, const EffectSettings& settings,
            std::shared_ptr<minihost::Module> module = plugin_module());
  HostFrame(const HostFrame&) = delete;
  HostFrame& operator=(const HostFrame&) = delete;

  // One frame; the entry function's result of the first command that fails, else 0.
  PF_Err render();
  const minihost::Image& output() const { return output_; }

 private:
  minihost::Host host_;
  const minihost::Image& input_;
  minihost::Image output_;
  PF_EffectWorld input_world_;
  PF_EffectWorld output_world_;
  minihost::CallSetup setup_;
};

}  // namespace solvane::bench
