// The two functions GEGL looks up in a module it loads.
#include <dlfcn.h>
#include <gegl-plugin.h>

#include "gradation_op.h"

namespace {

// GEGL closes a module after registering its types and opens it again when an operation is
// first made. The effect module, the enum types and the C++ objects the operation keeps must
// outlive every such close, so the operation stays mapped until the process ends.
void stay_resident() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&stay_resident), &info) != 0 && info.dli_fname != nullptr)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

extern "C" {

G_MODULE_EXPORT const GeglModuleInfo* gegl_module_query(GTypeModule*) {
  static const GeglModuleInfo info = {GEGL_MODULE_ABI_VERSION};
  return &info;
}

G_MODULE_EXPORT gboolean gegl_module_register(GTypeModule* module) {
  stay_resident();
  solvane::gegl_op::register_gradation_type(module);
  return TRUE;
}

}  // extern "C"
