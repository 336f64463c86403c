// The command's options against the built module's own registration: every parameter the
// plug-in registers can be set from the command line by exactly one option, of its kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_error.h"
#include "param_options.h"
#include "plugin_test.h"

namespace solvane::cli {
namespace {

// A value every registration of the type accepts: its lowest.
std::string lowest_value(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_CHECKBOX:
      return "";
    case PF_Param_POPUP:
      return "1";
    case PF_Param_SLIDER:
      return std::to_string(def.u.sd.valid_min);
    case PF_Param_FLOAT_SLIDER:
      return std::to_string(def.u.fs_d.valid_min);
    default:
      return "000000";
  }
}

int word_count(const char* words) {
  int count = 1;
  for (; *words != '\0'; ++words) count += *words == '|';
  return count;
}

using ParamCoverage = test::PluginTest;

TEST_F(ParamCoverage, EveryRegisteredParameterHasExactlyOneOptionOfItsKind) {
  set_up_effect();
  const minihost::Host& host = this->host();
  ASSERT_GT(host.param_count(), 1u);
  for (A_long index = 1; index < static_cast<A_long>(host.param_count()); ++index) {
    const PF_ParamDef& registered = host.registered(index);
    std::vector<const ParamRow*> options;
    for (const ParamRow& row : kParamRows)
      if (row.index == index) options.push_back(&row);
    ASSERT_EQ(options.size(), 1u) << "parameter " << index << " \"" << registered.name << "\"";
    const ParamRow& row = *options.front();
    EXPECT_EQ(find_param_option(row.option), &row) << row.option;
    EXPECT_EQ(row.type, registered.param_type) << row.option;
    if (registered.param_type == PF_Param_POPUP) {
      EXPECT_EQ(word_count(row.words), registered.u.pd.num_choices) << row.option;
    }
    // The option's own check accepts the registration as one of its kind.
    PF_ParamDef def = registered;
    EXPECT_NO_THROW(apply_param_setting({&row, lowest_value(registered)}, def)) << row.option;
  }
  for (const ParamRow& row : kParamRows)
    EXPECT_LT(static_cast<std::size_t>(row.index), host.param_count())
        << row.option << " sets a parameter the module does not register";
}

}  // namespace
}  // namespace solvane::cli
