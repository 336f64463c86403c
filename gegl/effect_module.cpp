#include "effect_module.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "module_location.h"

namespace solvane::gegl_op {
namespace {

// The name the effect gave the host when it registered during global setup.
std::string registered_name(const minihost::Host& host) {
  const auto calls = host.last_report().of(minihost::Callback::register_with_aegp);
  return calls.empty() ? std::string() : calls.front().text;
}

// A host over the module after the two commands the compositing host sends before any frame;
// name (if given) receives the name the effect registered under.
std::unique_ptr<minihost::Host> set_up_host(const std::shared_ptr<minihost::Module>& module,
                                            std::string* name = nullptr) {
  auto host = std::make_unique<minihost::Host>(module);
  if (const PF_Err err = host->global_setup())
    throw std::runtime_error("global setup failed with plug-in error " + std::to_string(err));
  if (name) *name = registered_name(*host);
  if (const PF_Err err = host->params_setup())
    throw std::runtime_error("parameter setup failed with plug-in error " + std::to_string(err));
  return host;
}

// The rows of the table the module registered, each with its registration. A row whose index
// the module did not register, or registered as another kind, gets no property.
std::vector<RegisteredParam> registered_params(const minihost::Host& host) {
  std::vector<RegisteredParam> params;
  for (const ParamRow& row : kParamRows) {
    if (static_cast<std::size_t>(row.index) >= host.param_count()) continue;
    const PF_ParamDef& def = host.registered(row.index);
    if (def.param_type != row.type) continue;
    params.push_back(
        {&row, def,
         row.type == PF_Param_POPUP ? host.choices(row.index) : std::vector<std::string>{}});
  }
  return params;
}

void hold(minihost::Host& host, const ParamValue& value) {
  switch (host.registered(value.index).param_type) {
    case PF_Param_FLOAT_SLIDER:
      host.set_float(value.index, value.real);
      break;
    case PF_Param_COLOR:
      host.set_color(value.index, value.color);
      break;
    default:
      host.set_int(value.index, value.integer);
  }
}

}  // namespace

const EffectModule& EffectModule::shared() {
  static const EffectModule module;
  return module;
}

EffectModule::EffectModule() {
  const std::vector<std::string> candidates = effect_module_candidates();
  const auto found =
      std::find_if(candidates.begin(), candidates.end(),
                   [](const std::string& path) { return access(path.c_str(), F_OK) == 0; });
  if (found != candidates.end()) {
    load(*found);
    return;
  }
  problem_ = candidates.empty() ? "the operation cannot tell which file it was loaded from"
                                : "no effect module at " + candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i) problem_ += " or " + candidates[i];
}

void EffectModule::load(const std::string& path) {
  try {
    module_ = minihost::Module::load(path);
  } catch (const minihost::ModuleError& e) {
    problem_ = e.what();  // names the path and the system's reason
    return;
  }
  try {
    const std::unique_ptr<minihost::Host> host = set_up_host(module_, &registration_.name);
    registration_.params = registered_params(*host);
    std::string about;
    if (const PF_Err err = host->about(&about))
      throw std::runtime_error("About failed with plug-in error " + std::to_string(err));
    // The host breaks the About text at its carriage return; GEGL's readers expect a newline.
    std::replace(about.begin(), about.end(), '\r', '\n');
    registration_.about = about;
  } catch (const std::exception& e) {
    module_.reset();
    registration_ = {};
    problem_ = "the effect module " + path + ": " + e.what();
  }
}

minihost::Image EffectModule::render(const minihost::Image& layer,
                                     const std::vector<ParamValue>& values, int downsample) const {
  if (!module_) throw std::runtime_error(problem_);
  const std::unique_ptr<minihost::Host> host = set_up_host(module_);
  for (const ParamValue& value : values) hold(*host, value);
  minihost::RenderOptions options;
  options.downsample_x = {1, static_cast<A_u_long>(downsample)};
  options.downsample_y = options.downsample_x;
  minihost::RenderResult result = host->render(layer, options);
  if (result.err != PF_Err_NONE)
    throw std::runtime_error("the render failed with plug-in error " + std::to_string(result.err));
  return std::move(result.output);
}

}  // namespace solvane::gegl_op
