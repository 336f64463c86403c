#include "adapter.h"
#include "solvane_version.h"
#include "string_table.h"
#include "suite_scope.h"

namespace solvane {

namespace {

// Major and minor of the project version, as the host's About dialog shows them ("v1.0").
constexpr A_long kAboutMajor = SOLVANE_VERSION_MAJOR;
constexpr A_long kAboutMinor = SOLVANE_VERSION_MINOR;

}  // namespace

PF_Err about(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
  SuiteScope scope(in_data->pica_basicP);
  const auto& ansi = scope.get<PF_ANSICallbacksSuite1>();
  // The host's own sprintf, so the text is formatted the way the host shows it ("\r" breaks the
  // line in its dialog).
  required(ansi.sprintf)(out_data->return_msg, "%s v%d.%d\r%s", get_string(STR_NAME), kAboutMajor,
                         kAboutMinor, get_string(STR_DESCRIPTION));
  return PF_Err_NONE;
}

}  // namespace solvane
