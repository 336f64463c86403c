#include <atomic>

#include "adapter.h"
#include "effect_flags.h"
#include "string_table.h"
#include "suite_scope.h"

namespace solvane {

namespace {

// The one value that lives between commands. Atomic because a host may set up and update the
// effect from different threads.
std::atomic<AEGP_PluginID> g_plugin_id{0};

}  // namespace

PF_Err global_setup(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
  // Written before anything can fail: the host keeps them even when registration does not work.
  out_data->my_version = kEffectVersion;
  out_data->out_flags = kEffectOutFlags;
  out_data->out_flags2 = kEffectOutFlags2;

  SuiteScope scope(in_data->pica_basicP);
  const auto& utility = scope.get<AEGP_UtilitySuite3>();
  // The host fills the id in place; start from the current one so that a call that leaves it
  // alone changes nothing.
  AEGP_PluginID id = g_plugin_id.load();
  const A_Err err = required(utility.AEGP_RegisterWithAEGP)(nullptr, get_string(STR_NAME), &id);
  g_plugin_id.store(id);
  return err;
}

AEGP_PluginID registered_plugin_id() {
  return g_plugin_id.load();
}

}  // namespace solvane
