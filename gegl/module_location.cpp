/*
 * Lists where the effect module may be, from the folder of the resolved file this code was loaded
 * from, with fixed build-time parts appended.
 */
#include "module_location.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace solvane::gegl_op {
namespace {

// The folder of the file this code was loaded from, ending in '/'.
std::string own_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&effect_module_candidates), &info) == 0 ||
      info.dli_fname == nullptr)
    return "";
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return "";
  const std::string path = resolved;
  // rfind finds the last '/', and the +1 keeps it: /a/b/op.so gives /a/b/.
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::vector<std::string> effect_module_candidates() {
  const std::string folder = own_folder();
  if (folder.empty()) return {};
  std::vector<std::string> candidates = {folder + SOLVANE_MODULE_FROM_INSTALLED_OP +
                                         SOLVANE_MODULE_FILE_NAME};
  const std::string built = folder + SOLVANE_MODULE_FROM_BUILT_OP + SOLVANE_MODULE_FILE_NAME;
  // When the installed and the built relative parts give the same path, that path is listed once.
  if (built != candidates.front()) candidates.push_back(built);
  return candidates;
}

}  // namespace solvane::gegl_op
