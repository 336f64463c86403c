// One fuzz input as an image file given to the command: read as the command reads its inputs
// (the format told by the content, PNG, TIFF or OpenEXR), then converted into host frames at
// every depth and back into a file image, as a render and its output do.
//
// A file the command cannot use must be refused with an ImageFileError; anything else that
// escapes, and every crash or undefined behaviour on the way, is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace solvane {
namespace fuzz {

// Sets up the process for reading: the limit on decoded pixels is lowered for the sanitizers.
void prepare_image_reading();

// Returns an empty text, or what went wrong.
std::string run_image_read(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
}  // namespace solvane
