// The bytes of the per-call records that a module has no business with.
//
// The host keeps members of its own in PF_InData and PF_OutData beside the ones a module uses:
// in PF_InData a module reads the callbacks, the effect reference, the time, the size, the
// downsample factors and the basic suite; in PF_OutData it writes the version, the flags, the
// parameter count and the message. Before each command the embedded host fills every other byte
// with a pattern; after it, a byte that no longer holds the pattern shows a module that wrote
// outside its members, which the real host would see as damage to its own.
#pragma once

#include <string>

#include "pf_effect.h"

namespace solvane {
namespace minihost {

void fill_guard(PF_InData& in_data);
void fill_guard(PF_OutData& out_data);

// Empty when every guarded byte holds the pattern, else which bytes of which record do not.
std::string guard_damage(const PF_InData& in_data);
std::string guard_damage(const PF_OutData& out_data);

// Puts back the guarded bytes of out_data as they were in saved: the caller of a command gets
// its record back with only the module's members changed.
void restore_guard(PF_OutData& out_data, const PF_OutData& saved);

}  // namespace minihost
}  // namespace solvane
