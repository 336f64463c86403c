// The plug-in module loaded into the embedded host, set up as the compositing host would before
// the first frame: global setup, then parameter setup.
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "minihost.h"
#include "param_options.h"

namespace solvane::cli {

struct RenderedFrame {
  minihost::Image output;  // at the layer's depth
  double render_ms;        // wall time of the smart pre-render and smart render commands
};

// The pixels of a host image as a host frame (alpha, red, green, blue at the image's depth),
// without a copy; empty for an image without pixels. Valid while the image lives.
cv::Mat host_view(minihost::Image& image);

class PluginSession {
 public:
  // Loads the module and runs global setup and parameter setup. Raises a UsageError when the
  // module cannot be loaded, a PluginError when a setup command fails. While the session lives,
  // the command's images come from the host's frame pool.
  explicit PluginSession(const std::string& plugin_path);
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // Checks each setting against the registered parameter and makes it the current value.
  void apply(const std::vector<ParamSetting>& settings);

  // Renders one layer at downsample 1/downsample in both directions. Safe to call from several
  // threads at once. Raises a PluginError carrying the plug-in's code.
  RenderedFrame render(const minihost::Image& layer, int downsample, const std::string& name);

  minihost::Host& host() { return *host_; }
  // For the frame's layer: the pool the host's output and working blocks come from.
  const std::shared_ptr<minihost::FramePool>& frame_pool() const { return host_->frame_pool(); }

 private:
  std::unique_ptr<minihost::Host> host_;
};

}  // namespace solvane::cli
