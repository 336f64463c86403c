// Row copies between a host image and a packed 4-channel working image of the same size.
//
// Both keep the host's channel order (alpha, red, green, blue), so a row copy is a plain byte
// copy of width × pixel size bytes per row. The host image's rows lie rowbytes apart; the bytes
// past each row's pixels are neither read nor written. Row offsets are formed in 64 bits. The
// caller makes sure the working image has the host image's width, height and pixel type. Bands
// of rows are copied on OpenCV's workers.
#pragma once

#include "host_image.h"
#include "pf_world.h"

namespace solvane {

// Pixel is PF_Pixel, PF_Pixel16 or PF_PixelFloat.
template <typename Pixel>
void copy_world_to_image(const PF_EffectWorld& world, const HostImage& image);

template <typename Pixel>
void copy_image_to_world(const HostImage& image, const PF_EffectWorld& world);

extern template void copy_world_to_image<PF_Pixel>(const PF_EffectWorld&, const HostImage&);
extern template void copy_world_to_image<PF_Pixel16>(const PF_EffectWorld&, const HostImage&);
extern template void copy_world_to_image<PF_PixelFloat>(const PF_EffectWorld&, const HostImage&);
extern template void copy_image_to_world<PF_Pixel>(const HostImage&, const PF_EffectWorld&);
extern template void copy_image_to_world<PF_Pixel16>(const HostImage&, const PF_EffectWorld&);
extern template void copy_image_to_world<PF_PixelFloat>(const HostImage&, const PF_EffectWorld&);

}  // namespace solvane
