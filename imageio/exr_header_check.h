// OpenEXR headers followed before the library reads them. The library's reader trusts what a
// header declares: it allocates the declared size of a string, a vector or an unknown attribute
// (and clears a string's) before it reads the value, so a file of a few hundred bytes could make
// it take 2 GB, and it sizes its line buffers, compressors and offset tables by the data window
// and the tiles as the file opens. This walks the headers as the reader will and refuses the
// file first.
#pragma once

#include <string>

namespace solvane::imageio {

// Raises std::runtime_error when an attribute of one of the file's headers runs past the end of
// the file, or when a part's data window or tiles are larger than the image limits allow. What
// it cannot follow (a name without its end, a negative size) is left to the library, which
// refuses it before allocating anything.
void check_exr_headers(const std::string& path);

}  // namespace solvane::imageio
