// Records the module hands the host, used by a host that reads and writes them at the sizes of its
// own published layout. The sizes are written out here, not taken from our declarations: a
// module whose record is shorter than the host's gets its stack overwritten or read past, which
// AddressSanitizer reports (make test-asan); the compile-time checks in platform/ hold the
// declarations to the same sizes.
#include <cstring>
#include <vector>

#include "param_table.h"
#include "plugin_test.h"

namespace solvane {
namespace test {
namespace {

using minihost::CallReport;
using minihost::CallSetup;

// The host's sizes of the records below.
constexpr std::size_t kHostParamDefSize = 176;
constexpr std::size_t kHostCheckoutResultSize = 76;

// The host's own callbacks, which the full-size ones below hand on to. Commands here run one at
// a time, and these callbacks run on the command's own thread.
decltype(PF_InteractCallbacks::checkout_param) g_host_checkout_param = nullptr;
decltype(PF_InteractCallbacks::add_param) g_host_add_param = nullptr;
decltype(PF_PreRenderCallbacks::checkout_layer) g_host_checkout_layer = nullptr;

// Fills every byte of the host's parameter record before the values go in.
PF_Err checkout_param_full(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                           A_long time_step, A_u_long time_scale, PF_ParamDef* param) {
  std::memset(param, 0x5C, kHostParamDefSize);
  return g_host_checkout_param(effect_ref, index, what_time, time_step, time_scale, param);
}

// Takes a copy of the whole definition, as a host keeps one for the project.
PF_Err add_param_full(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
  std::vector<unsigned char> kept(kHostParamDefSize);
  std::memcpy(kept.data(), def, kHostParamDefSize);
  return g_host_add_param(effect_ref, index, def);
}

// Clears the whole checkout result before the rectangles go in.
PF_Err checkout_layer_full(PF_ProgPtr effect_ref, A_long index, A_long checkout_id,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_CheckoutResult* result) {
  std::memset(result, 0, kHostCheckoutResultSize);
  return g_host_checkout_layer(effect_ref, index, checkout_id, req, what_time, time_step,
                               time_scale, result);
}

struct FullSizeCase {
  const char* name;
  bool effect_set_up;  // global and params setup before the command
  PF_Err (*send)(minihost::Host& host);
};

void PrintTo(const FullSizeCase& c, std::ostream* os) {
  *os << c.name;
}

PF_Err registration(minihost::Host& host) {
  CallSetup setup;
  setup.edit_in_data = [](PF_InData& in) {
    g_host_add_param = in.inter.add_param;
    in.inter.add_param = &add_param_full;
  };
  PF_OutData out = {};
  const PF_Err err = host.send(PF_Cmd_PARAMS_SETUP, &out, nullptr, nullptr, nullptr, setup);
  EXPECT_EQ(host.param_count(), static_cast<std::size_t>(PARAM_COUNT));
  return err;
}

PF_Err parameter_checkouts(minihost::Host& host) {
  CallSetup setup;
  setup.edit_in_data = [](PF_InData& in) {
    g_host_checkout_param = in.inter.checkout_param;
    in.inter.checkout_param = &checkout_param_full;
  };
  PF_OutData out = {};
  CallReport report;
  const PF_Err err =
      host.send(PF_Cmd_UPDATE_PARAMS_UI, &out, nullptr, nullptr, nullptr, setup, &report);
  EXPECT_GT(report.count(minihost::Callback::checkout_param), 0u);
  return err;
}

PF_Err layer_checkout(minihost::Host& host) {
  g_host_checkout_layer = minihost::Host::pre_render_callbacks()->checkout_layer;
  PF_PreRenderCallbacks callbacks = *minihost::Host::pre_render_callbacks();
  callbacks.checkout_layer = &checkout_layer_full;
  PF_PreRenderInput input = minihost::pre_render_input(minihost::frame_request(32, 24), 8);
  PF_PreRenderOutput output = {};
  PF_PreRenderExtra extra = {};
  extra.input = &input;
  extra.output = &output;
  extra.cb = &callbacks;
  CallSetup setup;
  setup.layer_result_rect = {0, 0, 32, 24};
  setup.layer_max_result_rect = setup.layer_result_rect;
  PF_OutData out = {};
  const PF_Err err = host.send(PF_Cmd_SMART_PRE_RENDER, &out, nullptr, nullptr, &extra, setup);
  EXPECT_EQ(output.result_rect.right, 32);
  EXPECT_EQ(output.max_result_rect.bottom, 24);
  return err;
}

class HostRecordSizeTest : public PluginTest, public ::testing::WithParamInterface<FullSizeCase> {};

TEST_P(HostRecordSizeTest, TheHostMayUseItsWholeRecord) {
  const FullSizeCase& c = GetParam();
  if (c.effect_set_up) set_up_effect();
  EXPECT_EQ(c.send(host()), PF_Err_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRecordSizeTest,
    ::testing::Values(FullSizeCase{"AddParamReadsTheWholeDefinition", false, registration},
                      FullSizeCase{"CheckoutParamWritesTheWholeDefinition", true,
                                   parameter_checkouts},
                      FullSizeCase{"CheckoutLayerWritesTheWholeResult", true, layer_checkout}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace solvane
