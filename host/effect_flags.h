// The version word and capability flags that Global setup writes and the PiPL repeats.
//
// Spelled with the host's flag names here and checked against the numbers the PiPL resource is
// built from, so that the resource and the code cannot disagree.
#pragma once

#include "pf_effect.h"
#include "pipl.h"
#include "solvane_version.h"

namespace solvane {

// The host's packed version word: major in bits 19 and up, minor in 15 to 18, bug-fix release in
// 11 to 14, then the stage (0: development) and the build number, both 0 here.
constexpr A_u_long packed_version(A_u_long major, A_u_long minor, A_u_long patch) {
  return major << 19 | minor << 15 | patch << 11;
}
static_assert(SOLVANE_VERSION_MAJOR < 0x2000 && SOLVANE_VERSION_MINOR < 16 &&
                  SOLVANE_VERSION_PATCH < 16,
              "the project version fits the host's version word");

constexpr A_u_long kEffectVersion =
    packed_version(SOLVANE_VERSION_MAJOR, SOLVANE_VERSION_MINOR, SOLVANE_VERSION_PATCH);

// Render only the output extent; 16-bit frames; ask the host for PF_Cmd_UPDATE_PARAMS_UI so that
// parameters that do not apply are shown disabled.
constexpr PF_OutFlags kEffectOutFlags =
    PF_OutFlag_USE_OUTPUT_EXTENT | PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;

// Two-step smart rendering, and 32-bit float frames through it.
constexpr PF_OutFlags2 kEffectOutFlags2 =
    PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;

static_assert(kEffectVersion == SOLVANE_PIPL_VERSION,
              "the PiPL announces the project's version (resources/pipl.h)");
static_assert(kEffectOutFlags == SOLVANE_PIPL_OUT_FLAGS, "the PiPL announces the same flags");
static_assert(kEffectOutFlags2 == SOLVANE_PIPL_OUT_FLAGS2, "the PiPL announces the same flags");

}  // namespace solvane
