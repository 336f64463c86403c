// The basic suite, through which a module acquires every other suite by name and version, and
// the pairing of each suite table with that name and version.
#pragma once

#include "pf_types.h"

typedef A_long SPErr;
enum { kSPNoError = 0 };

struct SPBasicSuite {
  SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, A_long version);
  PF_UnusedSlot reserved_16[5];
};

SOLVANE_HOST_RECORD(SPBasicSuite, 56, 8);
SOLVANE_HOST_SLOT(SPBasicSuite, AcquireSuite, 0);
SOLVANE_HOST_SLOT(SPBasicSuite, ReleaseSuite, 1);

namespace solvane {

// The name and version a suite table is served under. Each table's header pairs it with its own
// (SOLVANE_HOST_SUITE), so that a table can only be acquired, or served, under the name and the
// number its layout belongs to. The number is the one passed to AcquireSuite, which is not always
// the one in the table's name.
template <typename Suite>
struct HostSuite;

}  // namespace solvane

#define SOLVANE_HOST_SUITE(table, name, version) \
  namespace solvane {                            \
  template <>                                    \
  struct HostSuite<table> {                      \
    static constexpr const char* kName = name;   \
    static constexpr A_long kVersion = version;  \
  };                                             \
  }                                              \
  static_assert(true, "a semicolon may follow")
