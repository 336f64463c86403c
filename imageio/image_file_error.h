// The one kind of failure the image-file layer reports: a file it cannot read or write, in one
// line that names the file and the reason ("cannot read 'in.png': the PNG cannot be decoded:
// ..."). Callers map it to their own outcome; the command's is exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace solvane::imageio {

class ImageFileError : public std::runtime_error {
 public:
  explicit ImageFileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace solvane::imageio
