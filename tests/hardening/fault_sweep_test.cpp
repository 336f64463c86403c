// The fault-injection sweep through the embedded host and the built module.
//
// For every render configuration (depth, "In/Out", blur on or off, downsample 1 or 2, smart or
// plain path) a clean render first shows which handle allocations, parameter checkouts and
// suites the frame needs. Then each of them fails in turn: the k-th handle allocation for every k
// until a render needs no more, each parameter's checkout, each checkin, each suite (refused, or
// granted without a table). Every run must answer with its documented code and leave nothing
// behind in the host: no live or locked handle, no suite, no checkout not checked in. The other
// commands go through the same sweep for the suites and parameters they use.
//
// Each test prints one summary line with its counts: runs, failures injected, leaks found.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "minihost.h"
#include "param_table.h"
#include "plugin_test.h"
#include "test_layers.h"

namespace solvane {
namespace test {
namespace {

using minihost::Callback;
using minihost::CallReport;
using minihost::Faults;
using minihost::Host;
using minihost::Image;
using minihost::RenderOptions;
using minihost::RenderPath;
using minihost::RenderResult;

constexpr A_long kWidth = 24;
constexpr A_long kHeight = 16;
// What the host answers for a failing checkout or checkin: distinct per parameter, so that a
// code passed back from the wrong call shows.
PF_Err checkout_code(A_long index) {
  return 0x5100 + index;
}
PF_Err checkin_code(A_long index) {
  return 0x5200 + index;
}

struct Tally {
  int runs = 0;
  int injected = 0;
  int leaks = 0;

  void print(const char* what, std::size_t configurations) const {
    std::printf(
        "[  SWEEP   ] %s: %zu configurations, %d runs, %d failures injected, %d leaks found\n",
        what, configurations, runs, injected, leaks);
  }
};

// True when the command left nothing behind; otherwise a failure that names what it left.
bool left_nothing(const CallReport& report, const char* command) {
  if (report.balance.balanced()) return true;
  ADD_FAILURE() << command << " left behind:\n" << report.balance.describe();
  return false;
}

std::set<std::string> suites_used(const CallReport& report) {
  std::set<std::string> names;
  for (const minihost::Event& event : report.of(Callback::acquire_suite)) names.insert(event.text);
  return names;
}

std::vector<A_long> checkouts_made(const CallReport& report) {
  std::vector<A_long> indices;
  for (const minihost::Event& event : report.of(Callback::checkout_param)) {
    indices.push_back(event.index);
  }
  return indices;
}

Faults missing_suite(const std::string& suite, bool granted_without_table) {
  Faults faults;
  faults.missing_suites = {suite};
  faults.missing_suites_succeed = granted_without_table;
  return faults;
}

// The parameter faults: each checkout, then each checkin, failing on its own.
std::vector<std::pair<Faults, PF_Err>> parameter_faults(const std::vector<A_long>& checkouts) {
  std::vector<std::pair<Faults, PF_Err>> faults;
  for (A_long index : checkouts) {
    Faults checkout;
    checkout.checkout_errors = {{index, checkout_code(index)}};
    faults.emplace_back(checkout, checkout_code(index));
  }
  for (A_long index : checkouts) {
    Faults checkin;
    checkin.checkin_errors = {{index, checkin_code(index)}};
    faults.emplace_back(checkin, checkin_code(index));
  }
  return faults;
}

std::string fault_name(const Faults& faults) {
  if (faults.fail_new_handle_at) return "handle " + std::to_string(faults.fail_new_handle_at);
  if (!faults.checkout_errors.empty()) {
    return "checkout of " + std::to_string(faults.checkout_errors.begin()->first);
  }
  if (!faults.checkin_errors.empty()) {
    return "checkin of " + std::to_string(faults.checkin_errors.begin()->first);
  }
  if (!faults.missing_suites.empty()) {
    return *faults.missing_suites.begin() +
           (faults.missing_suites_succeed ? " granted without a table" : " refused");
  }
  return "no fault";
}

// ---------------------------------------------------------------------------------------------
// Renders

struct RenderConfig {
  RenderPath path;
  A_long depth;
  A_long in_out;
  bool blur;
  A_long downsample;

  std::string name() const {
    return std::string(path == RenderPath::smart ? "smart" : "plain") + " render, depth " +
           std::to_string(depth) + ", In/Out " + std::to_string(in_out) +
           (blur ? ", blur" : ", no blur") + ", downsample 1/" + std::to_string(downsample);
  }
};

// The plain render has no float frames.
std::vector<RenderConfig> render_configs() {
  std::vector<RenderConfig> configs;
  for (RenderPath path : {RenderPath::smart, RenderPath::plain}) {
    for (A_long depth : {8, 16, 32}) {
      if (path == RenderPath::plain && depth == 32) continue;
      for (A_long in_out : {IN_OUT_INSIDE, IN_OUT_OUTSIDE, IN_OUT_BOTH}) {
        for (bool blur : {false, true}) {
          for (A_long downsample : {1, 2}) {
            configs.push_back({path, depth, in_out, blur, downsample});
          }
        }
      }
    }
  }
  return configs;
}

// One configuration on a host of its own.
class RenderSweep {
 public:
  RenderSweep(const RenderConfig& config, Tally& tally)
      : config_(config),
        tally_(tally),
        host_(plugin_module()),
        input_(make_layer(config.depth, kWidth, kHeight)),
        untouched_(config.depth, kWidth, kHeight) {
    untouched_.fill_marker();
  }

  void run() {
    ASSERT_EQ(host_.global_setup(), PF_Err_NONE);
    ASSERT_EQ(host_.params_setup(), PF_Err_NONE);
    host_.set_int(PARAM_IN_OUT, config_.in_out);
    host_.set_int(PARAM_INSIDE_THRESHOLD, 4);
    host_.set_int(PARAM_OUTSIDE_THRESHOLD, 6);
    host_.set_int(PARAM_BLUR_MODE, config_.blur ? BLUR_BLUR : BLUR_NONE);
    host_.set_int(PARAM_BLUR_SIZE, 2);

    const RenderResult clean = render(Faults{});
    ASSERT_EQ(clean.err, PF_Err_NONE);
    ASSERT_EQ(clean.render_report.count(Callback::iterate), 1u);
    sweep_handles(clean.render_report.count(Callback::new_handle));
    for (const auto& [faults, code] : parameter_faults(checkouts_made(clean.render_report))) {
      expect_refused(faults, code);
    }
    std::set<std::string> suites = suites_used(clean.pre_render_report);
    suites.merge(suites_used(clean.render_report));
    for (const std::string& suite : suites) {
      for (bool granted_without_table : {false, true}) {
        expect_refused(missing_suite(suite, granted_without_table), PF_Err_INTERNAL_STRUCT_DAMAGED);
      }
    }
    EXPECT_TRUE(host_.balance().balanced()) << host_.balance().describe();
  }

 private:
  RenderResult render(const Faults& faults) {
    host_.faults = faults;
    RenderOptions options;
    options.path = config_.path;
    options.downsample_x = {1, static_cast<A_u_long>(config_.downsample)};
    options.downsample_y = options.downsample_x;
    options.prefill = [](Image& output) { output.fill_marker(); };
    RenderResult result = host_.render(input_, options);
    host_.faults = Faults{};
    ++tally_.runs;
    const bool pre_render_clean = left_nothing(result.pre_render_report, "the pre-render");
    const bool render_clean = left_nothing(result.render_report, "the render");
    if (!pre_render_clean || !render_clean) ++tally_.leaks;
    return result;
  }

  // An injected failure stops the frame before the pixel pass, with the expected code.
  RenderResult expect_refused(const Faults& faults, PF_Err code) {
    SCOPED_TRACE(fault_name(faults));
    const RenderResult result = render(faults);
    ++tally_.injected;
    EXPECT_EQ(result.err, code);
    EXPECT_EQ(result.render_report.count(Callback::iterate), 0u);
    return result;
  }

  // A refused block raises at once: nothing more is asked for and nothing reaches the output.
  // Refusing the allocation after the last one changes nothing.
  void sweep_handles(std::size_t needed) {
    EXPECT_GT(needed, 0u);
    Faults faults;
    for (std::size_t k = 1; k <= needed; ++k) {
      faults.fail_new_handle_at = static_cast<A_long>(k);
      const RenderResult result = expect_refused(faults, PF_Err_INTERNAL_STRUCT_DAMAGED);
      EXPECT_EQ(result.render_report.count(Callback::new_handle), k)
          << "handles were asked for after handle " << k << " was refused";
      EXPECT_TRUE(result.output.same_pixels(untouched_))
          << "the output was written after handle " << k << " was refused";
    }
    faults.fail_new_handle_at = static_cast<A_long>(needed + 1);
    const RenderResult result = render(faults);
    EXPECT_EQ(result.err, PF_Err_NONE) << "with no allocation left to refuse";
    EXPECT_EQ(result.render_report.count(Callback::new_handle), needed);
  }

  const RenderConfig config_;
  Tally& tally_;
  Host host_;
  const Image input_;
  Image untouched_;
};

TEST(FaultSweep, RendersAnswerEveryFaultWithItsCodeAndLeaveNothingBehind) {
  const std::vector<RenderConfig> configs = render_configs();
  Tally tally;
  for (const RenderConfig& config : configs) {
    SCOPED_TRACE(config.name());
    RenderSweep(config, tally).run();
  }
  tally.print("renders", configs.size());
  EXPECT_EQ(tally.leaks, 0);
}

// ---------------------------------------------------------------------------------------------
// The other commands

struct CommandCase {
  const char* name;
  std::function<PF_Err(Host&)> send;
};

std::vector<CommandCase> command_cases() {
  return {
      {"Global setup", [](Host& host) { return host.global_setup(); }},
      {"About",
       [](Host& host) {
         std::string text;
         return host.about(&text);
       }},
      {"Params setup", [](Host& host) { return host.params_setup(); }},
      {"Update params UI", [](Host& host) { return host.update_params_ui(); }},
  };
}

// One command, sent after global and parameter setup on a host of its own for every fault.
class CommandSweep {
 public:
  CommandSweep(const CommandCase& command, Tally& tally) : command_(command), tally_(tally) {}

  void run() {
    const CallReport clean = send(Faults{}, PF_Err_NONE);
    std::vector<std::pair<Faults, PF_Err>> faults = parameter_faults(checkouts_made(clean));
    for (const std::string& suite : suites_used(clean)) {
      for (bool granted_without_table : {false, true}) {
        faults.emplace_back(missing_suite(suite, granted_without_table),
                            PF_Err_INTERNAL_STRUCT_DAMAGED);
      }
    }
    for (const auto& [fault, code] : faults) {
      SCOPED_TRACE(fault_name(fault));
      send(fault, code);
      ++tally_.injected;
    }
  }

 private:
  CallReport send(const Faults& faults, PF_Err expected) {
    Host host(plugin_module());
    EXPECT_EQ(host.global_setup(), PF_Err_NONE);
    EXPECT_EQ(host.params_setup(), PF_Err_NONE);
    host.faults = faults;
    EXPECT_EQ(command_.send(host), expected);
    ++tally_.runs;
    const CallReport report = host.last_report();
    const bool clean = left_nothing(report, command_.name);
    const minihost::Balance balance = host.balance();
    EXPECT_TRUE(balance.balanced()) << balance.describe();
    if (!clean || !balance.balanced()) ++tally_.leaks;
    return report;
  }

  const CommandCase& command_;
  Tally& tally_;
};

TEST(FaultSweep, OtherCommandsAnswerEveryFaultWithItsCodeAndLeaveNothingBehind) {
  const std::vector<CommandCase> commands = command_cases();
  Tally tally;
  for (const CommandCase& command : commands) {
    SCOPED_TRACE(command.name);
    CommandSweep(command, tally).run();
  }
  tally.print("other commands", commands.size());
  EXPECT_EQ(tally.leaks, 0);
}

}  // namespace
}  // namespace test
}  // namespace solvane
