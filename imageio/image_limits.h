// The largest image the readers decode. Every reader checks the size a file declares against
// it before allocating anything of that size, so a small damaged or hostile file cannot make
// its reader allocate without bound.
#pragma once

#include <cstdint>
#include <string>

namespace solvane::imageio {

// Pixels in a decoded image: 2^28, a 16384 x 16384 frame (4 GB as float RGBA).
constexpr std::uint64_t kDefaultMaxImagePixels = std::uint64_t{1} << 28;
// Width or height, whatever the pixel count: the host addresses rows and columns as int.
constexpr std::uint64_t kMaxImageSide = std::uint64_t{1} << 20;

// Lowers (or restores) the pixel limit for this process; the fuzzers use a smaller one so that
// the sanitizers' shadow memory stays bounded.
void set_max_image_pixels(std::uint64_t pixels);
std::uint64_t max_image_pixels();

// Raises std::runtime_error ("WxH declared, above the limit of N pixels") unless an image of
// this width and height is within the limits; zero sizes are refused too.
void check_image_size(std::uint64_t width, std::uint64_t height);

// The reason in a library's message as one line: line breaks become spaces, runs of spaces
// shrink to one and a trailing full stop goes.
std::string one_line(const std::string& message);

}  // namespace solvane::imageio
