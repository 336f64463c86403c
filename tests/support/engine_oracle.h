// The engine's own result for a frame held by the embedded host: the render record the plug-in
// should fill from the host's current values, rendered by the render oracle.
#pragma once

#include "gradation.h"
#include "minihost.h"

namespace solvane {
namespace test {

// The record as the parameter phase fills it from the host's current values (colours as
// byte / 255); images and in_data are left for engine_render.
GradationInfo record_from(const minihost::Host& host);

// Renders input with the record at depth (8, 16 or 32), with the downsample factors, the
// extent_hint and the prefill of options. Without shade, the output holds the gradient map.
minihost::Image engine_render(const minihost::Image& input, GradationInfo info, A_long depth,
                              const minihost::RenderOptions& options, bool shade = true);

}  // namespace test
}  // namespace solvane
