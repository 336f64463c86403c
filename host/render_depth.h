// What changes with the frame's depth on the adapter's side, on top of the engine's depth traits
// (engine/depth_traits.h): the iteration suite that runs the pixel pass and the shading function
// it runs. The smart render's one depth switch picks one of these; below it the depth is a type.
#pragma once

#include "depth_traits.h"
#include "gradation.h"
#include "pf_suites.h"

namespace solvane {

struct RenderDepth8 : Depth8 {
  using Engine = Depth8;
  using IterateSuite = PF_Iterate8Suite1;
  static constexpr PF_IteratePixel8Func kShade = shade_pixel_8;
};

struct RenderDepth16 : Depth16 {
  using Engine = Depth16;
  using IterateSuite = PF_iterate16Suite1;
  static constexpr PF_IteratePixel16Func kShade = shade_pixel_16;
};

struct RenderDepth32 : DepthFloat {
  using Engine = DepthFloat;
  using IterateSuite = PF_iterateFloatSuite1;
  static constexpr PF_IteratePixelFloatFunc kShade = shade_pixel_float;
};

}  // namespace solvane
