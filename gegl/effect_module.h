// The effect module as the operation uses it: Solvane.so loaded into the embedded host once per
// process, what it registered, and renders driven through entryPointFunc as the solvane command
// drives them (global setup, parameter setup, the values, smart pre-render and smart render).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "minihost.h"
#include "param_table.h"

namespace solvane::gegl_op {

// One parameter as the module registered it, with its row of the parameter table.
struct RegisteredParam {
  const ParamRow* row;
  PF_ParamDef def;                   // the registration: name, range, default
  std::vector<std::string> choices;  // a popup's choice names
};

// What the module told the host before any render.
struct Registration {
  std::string name;   // the name the effect registered under
  std::string about;  // the About text, its lines broken with '\n'
  std::vector<RegisteredParam> params;
};

// A value to render with, for the parameter at index; the member of its kind is read.
struct ParamValue {
  A_long index = 0;
  A_long integer = 0;  // checkboxes (0 or 1), popups (the choice number), sliders
  double real = 0;     // the float slider
  PF_Pixel color = {};
};

class EffectModule {
 public:
  // The module beside the operation, loaded and set up on the first call; later calls, from any
  // thread, get the same one.
  static const EffectModule& shared();

  // Empty when the module is loaded and set up, else why it is not (names the path).
  const std::string& problem() const { return problem_; }
  const Registration& registration() const { return registration_; }

  // Renders a layer at 1/downsample of full resolution through a host of its own, so that
  // renders may run on several threads at once. Raises std::runtime_error naming the failure.
  minihost::Image render(const minihost::Image& layer, const std::vector<ParamValue>& values,
                         int downsample) const;

 private:
  EffectModule();
  void load(const std::string& path);

  std::shared_ptr<minihost::Module> module_;
  Registration registration_;
  std::string problem_;
};

}  // namespace solvane::gegl_op
