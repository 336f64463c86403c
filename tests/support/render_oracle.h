// The engine's own result for a frame, which the tests and benchmarks compare the plug-in and
// the command against: the render record filled for the frame, the gradient map rendered
// through the engine, then every pixel of the output's extent shaded at the frame's depth.
#pragma once

#include "gradation.h"

namespace solvane::test {

// The images and host data a render works on.
struct Frame {
  PF_EffectWorld* input;
  PF_EffectWorld* output;
  PF_InData* in_data;
};

// A channel's full value at a frame depth (8, 16 or 32): 255, 32768 or 1.0.
float full_value(A_long depth);

// settings with frame attached: the record a render reads.
GradationInfo frame_record(GradationInfo settings, const Frame& frame);

// Shades the rows first to end (exclusive) of the output's extent at depth (8, 16 or 32): each
// pixel of the gradient map in the output becomes its final colour.
void shade_rows(A_long depth, GradationInfo& info, A_long first, A_long end);

// The gradient map of settings over frame at depth, then, with shade, every row of the output's
// extent shaded. Returns the record as the engine left it (uniform set).
GradationInfo oracle_render(A_long depth, const GradationInfo& settings, const Frame& frame,
                            bool shade = true);

}  // namespace solvane::test
