// Steps shared by the smart and the plain render: the image check and the pixel pass.
#pragma once

#include "gradation.h"
#include "suite_scope.h"

namespace solvane {

// PF_Err_BAD_CALLBACK_PARAM when an image is missing, holds no pixels, or the two differ in
// width or height: the engine and the shading index both images with the same coordinates.
PF_Err check_frame_images(const PF_EffectWorld* input, const PF_EffectWorld* output);

// The world's extent_hint held to the world's own pixels. A host may send a hint that reaches
// beyond the image or is turned inside out; the pixel pass covers only pixels that exist, and an
// empty hint becomes an empty rectangle at its own top left, so its height is never negative.
PF_LRect clamped_extent(const PF_EffectWorld& world);

// Has the host run the depth's shading function over the output's extent, with the record as
// context. The iteration suite lives in a scope of its own around the call.
template <typename Depth>
PF_Err run_pixel_pass(PF_InData* in_data, PF_EffectWorld* source, GradationInfo& info) {
  SuiteScope scope(in_data->pica_basicP);
  const auto& suite = scope.get<typename Depth::IterateSuite>();
  PF_EffectWorld* output = info.output;
  const PF_LRect area = clamped_extent(*output);
  return required(suite.iterate)(in_data, 0, area.bottom - area.top, source, &area, &info,
                                 Depth::kShade, output);
}

}  // namespace solvane
