// The embedded host itself, driven by a scripted plug-in linked into the test: the accounting
// sees every kind of leftover and misuse, the iteration covers the area once on several threads,
// faults hit the call they name, and parameter values are checked out and validated.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "minihost.h"

namespace solvane {
namespace test {
namespace {

using minihost::Balance;
using minihost::CallReport;
using minihost::Host;
using minihost::Image;

// The scripted plug-in: a command with a script in extra runs it; params setup registers a
// slider, a popup and a float slider; everything else succeeds doing nothing.
using Script = std::function<PF_Err(PF_InData*, PF_LayerDef*)>;
// Command number this test reserves for itself: scripted_entry runs the Script that arrives in
// extra for it, and no other command does that.
constexpr PF_Cmd kRunScript = 1000;

// Registers three parameters in the order Level, Shape, Gain, so they take indices 1, 2 and 3; the
// later tests rely on these indices in set_int(1), choices(2) and set_float(3). Stops at the first
// error add_param returns.
PF_Err register_params(PF_InData* in_data) {
  PF_ParamDef slider = {};
  slider.param_type = PF_Param_SLIDER;
  std::strcpy(slider.name, "Level");
  // valid_min stays 0 from the zero initialisation, which gives the range 0 to 10 that the
  // validation messages quote.
  slider.u.sd.valid_max = 10;
  slider.u.sd.value = 5;
  PF_ParamDef popup = {};
  popup.param_type = PF_Param_POPUP;
  std::strcpy(popup.name, "Shape");
  popup.u.pd.num_choices = 3;
  // The validation test rejects 0 and 4 for this popup, so its valid values are 1 to num_choices,
  // and 1 is the first choice.
  popup.u.pd.value = 1;
  // The host splits this string at each '|' into the choices that choices(2) returns: Round,
  // Square and Star.
  popup.u.pd.u.namesptr = "Round|Square|Star";
  PF_ParamDef power = {};
  power.param_type = PF_Param_FLOAT_SLIDER;
  std::strcpy(power.name, "Gain");
  power.u.fs_d.valid_min = 0.5f;
  power.u.fs_d.valid_max = 2.0f;
  power.u.fs_d.value = 1.0;
  for (PF_ParamDef* def : {&slider, &popup, &power}) {
    // Index -1 is passed for every definition; the registration order alone decides where each one
    // lands.
    if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, def)) return err;
  }
  return PF_Err_NONE;
}

// Every command other than kRunScript and PF_Cmd_PARAMS_SETUP is answered with success and does
// nothing, so the host's own commands need no script.
PF_Err scripted_entry(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef**,
                      PF_LayerDef* output, void* extra) {
  // Precondition: whoever sends kRunScript must pass a pointer to a live Script as extra. run()
  // does this with the address of its own argument.
  if (cmd == kRunScript) return (*static_cast<Script*>(extra))(in_data, output);
  if (cmd == PF_Cmd_PARAMS_SETUP) return register_params(in_data);
  return PF_Err_NONE;
}

// Ignores the error AcquireSuite returns. The pointer starts as nullptr, so the result stays null
// unless the host writes a table. Each successful acquire must be matched by release, or the
// balance counts a held suite.
template <typename Suite>
const Suite* acquire(PF_InData* in_data, const char* name, A_long version) {
  const void* suite = nullptr;
  in_data->pica_basicP->AcquireSuite(name, version, &suite);
  return static_cast<const Suite*>(suite);
}

void release(PF_InData* in_data, const char* name, A_long version) {
  in_data->pica_basicP->ReleaseSuite(name, version);
}

// Each call acquires the handle suite once more, so each call needs its own release of
// kPFHandleSuite.
const PF_HandleSuite1* handles(PF_InData* in_data) {
  return acquire<PF_HandleSuite1>(in_data, kPFHandleSuite, kPFHandleSuiteVersion1);
}

class MinihostTest : public ::testing::Test {
 protected:
  // Each test gets a fresh Host built straight from scripted_entry, without loading a library. Its
  // balance therefore starts empty.
  MinihostTest() : host_(minihost::Module::from_entry(scripted_entry, "scripted")) {}
  // The script is passed by value and lives on this frame, so &script stays valid for the whole
  // synchronous send. No out_data or params are given, and the report is filled only when the
  // caller supplies one.
  PF_Err run(Script script, CallReport* report = nullptr, PF_LayerDef* output = nullptr) {
    return host_.send(kRunScript, nullptr, nullptr, output, &script, {}, report);
  }
  Host host_;
};

// ---------------------------------------------------------------------------------------------
// Accounting

struct MisuseCase {
  const char* name;
  void (*script)(PF_InData*);
  // Expected counts. The same numbers must appear in the command's own report and in the host's
  // running balance.
  A_long live_handles, locked_handles, held_suites, held_checkouts, live_effects;
  const char* problem;  // a text one of the problems contains; null: no problem at all
};

// Prints only the case name, so gtest shows a readable label for a struct holding a function
// pointer.
void PrintTo(const MisuseCase& c, std::ostream* os) {
  *os << c.name;
}

class AccountingTest : public MinihostTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(AccountingTest, ReportsWhatACommandLeavesBehind) {
  const MisuseCase& c = GetParam();
  // Setup runs first so that parameters 1 and 2 exist for the checkout cases; a missing index is
  // its own case.
  ASSERT_EQ(host_.params_setup(), PF_Err_NONE);
  CallReport report;
  run(
      [&](PF_InData* in_data, PF_LayerDef*) {
        c.script(in_data);
        return PF_Err_NONE;
      },
      &report);

  // The setup command is expected to leave nothing behind, and only one command follows it. Both
  // balances must therefore carry exactly what this script left.
  for (const Balance& balance : {report.balance, host_.balance()}) {
    EXPECT_EQ(balance.live_handles, c.live_handles);
    EXPECT_EQ(balance.locked_handles, c.locked_handles);
    EXPECT_EQ(balance.held_suites, c.held_suites);
    EXPECT_EQ(balance.held_checkouts, c.held_checkouts);
    EXPECT_EQ(balance.live_effects, c.live_effects);
    // Several cases end with every count at zero yet still misuse the host. Those cases are
    // recognised by the problem text, not by the counts.
    if (c.problem) {
      EXPECT_NE(balance.describe().find(c.problem), std::string::npos) << balance.describe();
    } else {
      EXPECT_TRUE(balance.balanced()) << balance.describe();
    }
  }
}

// Uses each kind of resource once and gives each one back, covering handles, locks, suites,
// checkouts and effect handles.
void balanced(PF_InData* in) {
  const PF_HandleSuite1* h = handles(in);
  PF_Handle block = h->host_new_handle(100);
  // Writing the hundredth byte shows that the locked pointer spans the full size that was asked
  // for.
  static_cast<char*>(h->host_lock_handle(block))[99] = 1;  // the whole block is there
  h->host_unlock_handle(block);
  h->host_dispose_handle(block);
  release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
  PF_ParamDef def = {};
  in->inter.checkout_param(in->effect_ref, 1, 0, 1, 24, &def);
  in->inter.checkin_param(in->effect_ref, &def);
  // The host must accept a check-in with no matching checkout without reporting a problem, because
  // this case expects a balanced result.
  in->inter.checkin_param(in->effect_ref, &def);  // also after a checkout that never happened
  auto* pf = acquire<AEGP_PFInterfaceSuite1>(in, kAEGPPFInterfaceSuite, 1);
  auto* effects = acquire<AEGP_EffectSuite3>(in, kAEGPEffectSuite, 3);
  AEGP_EffectRefH effect = nullptr;
  // Creates an effect handle, which counts toward live_effects until AEGP_DisposeEffect on the
  // next line.
  pf->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect);
  effects->AEGP_DisposeEffect(effect);
  release(in, kAEGPPFInterfaceSuite, 1);
  release(in, kAEGPEffectSuite, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountingTest,
    ::testing::Values(
        MisuseCase{"Balanced", balanced, 0, 0, 0, 0, 0, nullptr},
        MisuseCase{"HandleNeverDisposed",
                   [](PF_InData* in) {
                     // The suite is released but the 8-byte block never is, so only live_handles
                     // goes to 1.
                     handles(in)->host_new_handle(8);
                     release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
                   },
                   1, 0, 0, 0, 0, "live handles"},
        MisuseCase{"HandleLeftLocked",
                   [](PF_InData* in) {
                     const PF_HandleSuite1* h = handles(in);
                     // A block that is locked and never disposed counts as both live and locked.
                     h->host_lock_handle(h->host_new_handle(8));
                     release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
                   },
                   1, 1, 0, 0, 0, "locked handles"},
        MisuseCase{"DisposedWhileLocked",
                   [](PF_InData* in) {
                     const PF_HandleSuite1* h = handles(in);
                     PF_Handle block = h->host_new_handle(8);
                     h->host_lock_handle(block);
                     // Disposing while locked brings both counts back to 0, so only the "while
                     // locked" problem text tells this case apart.
                     h->host_dispose_handle(block);
                     release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
                   },
                   0, 0, 0, 0, 0, "while locked"},
        MisuseCase{"UnlockedWithoutLock",
                   [](PF_InData* in) {
                     const PF_HandleSuite1* h = handles(in);
                     PF_Handle block = h->host_new_handle(8);
                     // Unlocking a block that was never locked is reported, even though the block
                     // is then disposed normally.
                     h->host_unlock_handle(block);
                     h->host_dispose_handle(block);
                     release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
                   },
                   0, 0, 0, 0, 0, "not locked"},
        MisuseCase{"UnknownHandleDisposed",
                   [](PF_InData* in) {
                     int not_a_block = 0;
                     // The address of a stack int was never handed out by host_new_handle. The
                     // host must recognise it as unknown rather than free it.
                     handles(in)->host_dispose_handle(reinterpret_cast<PF_Handle>(&not_a_block));
                     release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
                   },
                   0, 0, 0, 0, 0, "unknown handle"},
        MisuseCase{"SuiteNeverReleased",
                   [](PF_InData* in) { acquire<PF_ANSICallbacksSuite1>(in, kPFANSISuite, 1); }, 0,
                   0, 1, 0, 0, "\"PF ANSI Suite v1\" acquired"},
        MisuseCase{"SuiteReleasedTwice",
                   [](PF_InData* in) {
                     acquire<PF_ANSICallbacksSuite1>(in, kPFANSISuite, 1);
                     release(in, kPFANSISuite, 1);
                     // The second release has no acquire left to match, which is reported even
                     // though held_suites ends at 0.
                     release(in, kPFANSISuite, 1);
                   },
                   0, 0, 0, 0, 0, "released without being acquired"},
        MisuseCase{"CheckoutNeverCheckedIn",
                   [](PF_InData* in) {
                     // Static, so the definition stays valid after the script returns, since it is
                     // never checked in; the held checkout names parameter 2.
                     static PF_ParamDef def;
                     in->inter.checkout_param(in->effect_ref, 2, 0, 1, 24, &def);
                   },
                   0, 0, 0, 1, 0, "parameter 2 checked out"},
        MisuseCase{"CheckoutOfAMissingParameter",
                   [](PF_InData* in) {
                     PF_ParamDef def = {};
                     // Index 9 lies past the three registered parameters. The checkout is refused
                     // as nonexistent, and the check-in that follows leaves the counts at 0.
                     in->inter.checkout_param(in->effect_ref, 9, 0, 1, 24, &def);
                     in->inter.checkin_param(in->effect_ref, &def);
                   },
                   0, 0, 0, 0, 0, "does not exist"},
        MisuseCase{"EffectNeverDisposed",
                   [](PF_InData* in) {
                     AEGP_EffectRefH effect = nullptr;
                     // The effect handle is created and dropped without AEGP_DisposeEffect, so
                     // live_effects ends at 1.
                     acquire<AEGP_PFInterfaceSuite1>(in, kAEGPPFInterfaceSuite, 1)
                         ->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect);
                     release(in, kAEGPPFInterfaceSuite, 1);
                   },
                   0, 0, 0, 0, 1, "effect handle not disposed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Iteration

struct Visits {
  // Guards every field below, because the iterate suite calls visit from several threads at once.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  // One counter per pixel, indexed as y * width + x.
  std::vector<int> count;
  Image* src;
  Image* dst;
  // Starts true and is cleared for good by the first pixel whose pointers are wrong.
  bool pointers_right = true;
  // -1 means no row fails. Otherwise visit returns 0x77 for every pixel of that row.
  A_long fail_at_row = -1;
};

// Records which thread made the call and counts the pixel. It also checks that the in and out
// pointers are the source and destination pixels at (x, y), with no other offset.
PF_Err visit(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out) {
  auto* v = static_cast<Visits*>(refcon);
  std::lock_guard<std::mutex> lock(v->mutex);
  v->threads.insert(std::this_thread::get_id());
  ++v->count[y * v->dst->width() + x];
  v->pointers_right &= in == &v->src->at<PF_Pixel>(x, y) && out == &v->dst->at<PF_Pixel>(x, y);
  return y == v->fail_at_row ? 0x77 : PF_Err_NONE;
}

struct IterateCase {
  const char* name;
  PF_Rect area;
  // A half-open rectangle: left and top are included, right and bottom are not.
  PF_Rect covered;  // the pixels that must be visited, once each
  A_long fail_at_row;
  PF_Err expected;
  // Whether the command's report must carry a problem. Only the cases that need clipping expect
  // one.
  bool problem;
};

void PrintTo(const IterateCase& c, std::ostream* os) {
  *os << c.name;
}

class IterateTest : public MinihostTest, public ::testing::WithParamInterface<IterateCase> {};

TEST_P(IterateTest, VisitsEveryPixelOfTheAreaOnceOnSeveralThreads) {
  const IterateCase& c = GetParam();
  // Both images are 40 wide and 30 high, matching the 40 * 30 counters and the y * 40 + x index
  // below.
  Image src(8, 40, 30);
  Image dst(8, 40, 30);
  Visits visits;
  visits.count.assign(40 * 30, 0);
  visits.src = &src;
  visits.dst = &dst;
  visits.fail_at_row = c.fail_at_row;
  PF_EffectWorld src_world = src.world();
  PF_EffectWorld dst_world = dst.world();
  CallReport report;

  const PF_Err err = run(
      [&](PF_InData* in, PF_LayerDef*) {
        auto* suite = acquire<PF_Iterate8Suite1>(in, kPFIterate8Suite, 1);
        const PF_Err result =
            suite->iterate(in, 0, 30, &src_world, &c.area, &visits, visit, &dst_world);
        release(in, kPFIterate8Suite, 1);
        return result;
      },
      &report);

  EXPECT_EQ(err, c.expected);
  // Problems must appear exactly when the case expects them. Clipping an area to the image is
  // accepted but still reported.
  EXPECT_EQ(report.balance.problems.empty(), !c.problem) << report.balance.describe();
  EXPECT_TRUE(visits.pointers_right);
  if (c.fail_at_row >= 0) return;  // the other threads stop at their next row
  // Requires at least two distinct thread ids, so a single-threaded walk fails this test.
  EXPECT_GE(visits.threads.size(), 2u);
  for (A_long y = 0; y < 30; ++y) {
    for (A_long x = 0; x < 40; ++x) {
      // Example: SubRectangle {3, 2, 37, 29} covers x from 3 to 36 and y from 2 to 28, so 34 * 27
      // = 918 pixels must read 1 and all others 0.
      const bool inside =
          x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
      // ASSERT stops at the first wrong pixel, so a broken walk produces one message instead of up
      // to 1200.
      ASSERT_EQ(visits.count[y * 40 + x], inside ? 1 : 0) << x << ", " << y;
    }
  }
}

// The clipped cases must give the same coverage as WholeImage. PixelFunctionError expects the
// pixel function's own 0x77 to come back as the result of iterate.
INSTANTIATE_TEST_SUITE_P(
    Cases, IterateTest,
    ::testing::Values(
        IterateCase{"SubRectangle", {3, 2, 37, 29}, {3, 2, 37, 29}, -1, PF_Err_NONE, false},
        IterateCase{"WholeImage", {0, 0, 40, 30}, {0, 0, 40, 30}, -1, PF_Err_NONE, false},
        IterateCase{
            "BeyondTheImageIsClipped", {-4, -1, 45, 33}, {0, 0, 40, 30}, -1, PF_Err_NONE, true},
        IterateCase{"WholeIntRangeIsClipped",
                    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                    {0, 0, 40, 30},
                    -1,
                    PF_Err_NONE,
                    true},
        IterateCase{"PixelFunctionError", {0, 0, 40, 30}, {}, 20, 0x77, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A world without pixels or with rows closer than a row is long cannot be walked: refused as a
// misuse before any pixel function call, whichever of the two worlds it is.
TEST_F(MinihostTest, IterateRefusesWorldsItCannotWalk) {
  // Each spoil damages one field of one world. on_source chooses which of the two worlds gets the
  // damage.
  struct Spoil {
    const char* name;
    bool on_source;
    void (*spoil)(PF_EffectWorld&);
  };
  for (const Spoil s :
       {Spoil{"source without pixels", true, [](PF_EffectWorld& w) { w.data = nullptr; }},
        Spoil{"source rows overlapping", true,
              [](PF_EffectWorld& w) { w.rowbytes = 4 * w.width - 1; }},
        Spoil{"destination rows upwards overlapping", false,
              [](PF_EffectWorld& w) { w.rowbytes = -4; }}}) {
    SCOPED_TRACE(s.name);
    Image src(8, 40, 30);
    Image dst(8, 40, 30);
    PF_EffectWorld src_world = src.world();
    PF_EffectWorld dst_world = dst.world();
    s.spoil(s.on_source ? src_world : dst_world);
    int calls = 0;
    CallReport report;

    const PF_Err err = run(
        [&](PF_InData* in, PF_LayerDef*) {
          auto* suite = acquire<PF_Iterate8Suite1>(in, kPFIterate8Suite, 1);
          // No area is given. Because the pixel function only counts calls, any call at all is
          // visible in calls.
          const PF_Err result = suite->iterate(
              in, 0, 30, &src_world, nullptr, &calls,
              [](void* refcon, A_long, A_long, PF_Pixel*, PF_Pixel*) -> PF_Err {
                ++*static_cast<int*>(refcon);
                return PF_Err_NONE;
              },
              &dst_world);
          release(in, kPFIterate8Suite, 1);
          return result;
        },
        &report);

    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(calls, 0);
    // Even a world with null data is reported with the words "overlapping rows", so all three
    // spoils share one message.
    EXPECT_NE(report.balance.describe().find("overlapping rows"), std::string::npos)
        << report.balance.describe();
  }
}

// ---------------------------------------------------------------------------------------------
// Suites and faults

TEST_F(MinihostTest, ColourSuiteDividesEachByteBy255InSinglePrecision) {
  PF_ParamDef colour = {};
  colour.param_type = PF_Param_COLOR;
  // In PF_Pixel order this is alpha 0, red 1, green 128 and blue 255, which gives the four
  // expected values below.
  colour.u.cd.value = {0, 1, 128, 255};
  PF_PixelFloat result = {};
  run([&](PF_InData* in, PF_LayerDef*) {
    auto* suite = acquire<PF_ColorParamSuite1>(in, kPFColorParamSuite, 1);
    const PF_Err err =
        suite->PF_GetFloatingPointColorFromColorDef(in->effect_ref, &colour, &result);
    release(in, kPFColorParamSuite, 1);
    return err;
  });
  // EXPECT_EQ compares floats exactly, so each result has to equal the float quotient written in
  // the expectation.
  EXPECT_EQ(result.alpha, 0.0f);
  EXPECT_EQ(result.red, 1.0f / 255.0f);
  EXPECT_EQ(result.green, 128.0f / 255.0f);
  EXPECT_EQ(result.blue, 1.0f);
}

TEST_F(MinihostTest, FailsExactlyTheNamedHandleAllocation) {
  // Counting starts at 1: the first allocation succeeds, the second returns null and the third
  // succeeds again, giving {true, false, true}.
  host_.faults.fail_new_handle_at = 2;
  std::vector<bool> got;
  run([&](PF_InData* in, PF_LayerDef*) {
    const PF_HandleSuite1* h = handles(in);
    for (int i = 0; i < 3; ++i) {
      PF_Handle block = h->host_new_handle(16);
      got.push_back(block != nullptr);
      // Only blocks that were actually handed out are disposed, so the refused allocation leaves
      // nothing behind to balance.
      if (block) h->host_dispose_handle(block);
    }
    release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
    return PF_Err_NONE;
  });
  EXPECT_EQ(got, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(host_.balance().balanced()) << host_.balance().describe();
}

// A host with little memory: blocks up to the limit are served, larger ones refused.
TEST_F(MinihostTest, RefusesBlocksLargerThanItsLimit) {
  // The limit is inclusive: 1000 bytes are served, 1001 are refused, and so is 1 << 62.
  host_.faults.largest_handle = 1000;
  std::vector<bool> got;
  CallReport report;
  run(
      [&](PF_InData* in, PF_LayerDef*) {
        const PF_HandleSuite1* h = handles(in);
        for (A_u_longlong size : {1000ull, 1001ull, 1ull << 62}) {
          PF_Handle block = h->host_new_handle(size);
          got.push_back(block != nullptr);
          if (block) h->host_dispose_handle(block);
        }
        release(in, kPFHandleSuite, kPFHandleSuiteVersion1);
        return PF_Err_NONE;
      },
      &report);
  EXPECT_EQ(got, (std::vector<bool>{true, false, false}));
  // The refused calls are still recorded as new_handle calls, which is why there are three
  // entries. The second one carries PF_Err_OUT_OF_MEMORY.
  const auto refused = report.of(minihost::Callback::new_handle);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[1].result, PF_Err_OUT_OF_MEMORY);
  EXPECT_TRUE(host_.balance().balanced()) << host_.balance().describe();
}

TEST_F(MinihostTest, RemovedSuiteIsRefusedOrGrantedWithoutATable) {
  for (bool succeed : {false, true}) {
    // Set again on each pass. Both modes must leave the table pointer null, whether the host
    // answers with success or with kSuiteNotFound.
    host_.faults.missing_suites = {kPFHandleSuite};
    host_.faults.missing_suites_succeed = succeed;
    SPErr answer = 0;
    // Starts at a non-null address, so the check below proves that the host wrote nullptr rather
    // than leaving the pointer untouched.
    const void* table = &answer;
    run([&](PF_InData* in, PF_LayerDef*) {
      answer = in->pica_basicP->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion1, &table);
      return PF_Err_NONE;
    });
    EXPECT_EQ(answer, succeed ? kSPNoError : minihost::kSuiteNotFound);
    EXPECT_EQ(table, nullptr);
  }
  EXPECT_TRUE(host_.balance().balanced()) << host_.balance().describe();
}

TEST_F(MinihostTest, CheckoutHandsOutTheHeldValue) {
  ASSERT_EQ(host_.params_setup(), PF_Err_NONE);
  // Values set through the host before the command must be the ones that checkout_param hands to
  // the module.
  host_.set_int(1, 7);
  host_.set_float(3, 1.5);
  PF_ParamDef level = {};
  PF_ParamDef gain = {};
  CallReport report;
  run(
      [&](PF_InData* in, PF_LayerDef*) {
        in->inter.checkout_param(in->effect_ref, 1, 48, 2, 24, &level);
        in->inter.checkout_param(in->effect_ref, 3, 48, 2, 24, &gain);
        in->inter.checkin_param(in->effect_ref, &level);
        in->inter.checkin_param(in->effect_ref, &gain);
        return PF_Err_NONE;
      },
      &report);
  EXPECT_EQ(level.u.sd.value, 7);
  // The range from registration survives next to the new value, so a checkout carries the whole
  // definition and not just the value.
  EXPECT_EQ(level.u.sd.valid_max, 10);
  EXPECT_EQ(gain.u.fs_d.value, 1.5);
  const auto checkouts = report.of(minihost::Callback::checkout_param);
  ASSERT_EQ(checkouts.size(), 2u);
  EXPECT_EQ(checkouts[0].value, 48);  // the time asked for
  EXPECT_TRUE(report.balance.balanced()) << report.balance.describe();
}

// ---------------------------------------------------------------------------------------------
// Validation and loading

TEST_F(MinihostTest, ValidationNamesTheParameterAndTheProblem) {
  ASSERT_EQ(host_.params_setup(), PF_Err_NONE);
  // Right after setup, all three defaults lie in range, and an empty string means no problem.
  EXPECT_EQ(host_.validate_params(), "");
  EXPECT_EQ(host_.choices(2), (std::vector<std::string>{"Round", "Square", "Star"}));
  struct Case {
    void (*set)(Host&);
    const char* message;
  };
  for (const Case& c :
       {Case{[](Host& h) { h.set_int(1, 11); }, "\"Level\" is 11, outside 0 to 10"},
        Case{[](Host& h) { h.set_int(1, -1); }, "\"Level\" is -1, outside 0 to 10"},
        Case{[](Host& h) { h.set_int(2, 0); }, "\"Shape\" is 0, not one of its 3 choices"},
        Case{[](Host& h) { h.set_int(2, 4); }, "\"Shape\" is 4, not one of its 3 choices"},
        Case{[](Host& h) { h.set_float(3, 2.5); }, "\"Gain\" is 2.5, outside 0.5 to 2"},
        Case{[](Host& h) { h.set_float(3, std::nan("")); }, "\"Gain\" is nan, outside 0.5 to 2"}}) {
    // A fresh host for each case, so a bad value from one case is never present in the next.
    Host host(minihost::Module::from_entry(scripted_entry, "scripted"));
    ASSERT_EQ(host.params_setup(), PF_Err_NONE);
    c.set(host);
    EXPECT_EQ(host.validate_params(), c.message);
    // render refuses to run while validate_params reports a problem, and throws ParamError
    // instead.
    EXPECT_THROW(host.render(Image(8, 4, 4)), minihost::ParamError);
  }
}

TEST_F(MinihostTest, AccessorsRefuseWrongIndicesAndTypes) {
  ASSERT_EQ(host_.params_setup(), PF_Err_NONE);
  // Only indices 1 to 3 exist, so 4 and -1 are refused.
  EXPECT_THROW(host_.get_int(4), minihost::ParamError);
  EXPECT_THROW(host_.get_int(-1), minihost::ParamError);
  // Each accessor also checks the parameter type: float on the slider, colour on the popup, and
  // choices on a parameter that is not a popup.
  EXPECT_THROW(host_.get_float(1), minihost::ParamError);
  EXPECT_THROW(host_.set_color(2, {}), minihost::ParamError);
  EXPECT_THROW(host_.choices(1), minihost::ParamError);
}

TEST(ModuleLoadTest, FailureNamesThePathAndTheReason) {
  const std::string missing = "/nonexistent/solvane-module.so";
#ifdef _WIN32
  // A system library that loads but lacks the plug-in entry point, which produces the second
  // error.
  const std::string foreign = "kernel32.dll";
#else
  const std::string foreign = "libm.so.6";
#endif
  for (const auto& c : {std::make_pair(missing, std::string("cannot load plug-in module")),
                        std::make_pair(foreign, std::string("has no entryPointFunc"))}) {
    try {
      minihost::Module::load(c.first);
      // Reached only if load returns normally, which counts as a failure for both paths.
      ADD_FAILURE() << c.first << " loaded";
    } catch (const minihost::ModuleError& error) {
      const std::string text = error.what();
      // The message must name both the reason and the path that was given.
      EXPECT_NE(text.find(c.second), std::string::npos) << text;
      EXPECT_NE(text.find(c.first), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace test
}  // namespace solvane
