// Scoped access to host suites.
#pragma once

#include <vector>

#include "host_error.h"
#include "sp_basic_suite.h"

namespace solvane {

// A function of an acquired suite table, for calling. A table that lacks it (a null entry) counts
// as a suite that cannot be had: HostError(PF_Err_BAD_CALLBACK_PARAM).
template <typename Function>
Function required(Function function) {
  if (!function) throw HostError(PF_Err_BAD_CALLBACK_PARAM);
  return function;
}

// Acquires suites through the host's basic suite on first use, hands out the same table for
// every later request of that name and version, and releases everything it acquired when it
// ends, also while an exception passes. A missing basic suite (or one without its acquire and
// release functions), a failed acquisition or a null table raises
// HostError(PF_Err_BAD_CALLBACK_PARAM) at the request, not at construction, so a
// scope that needs nothing never touches the host. A table is asked for under the name and version
// its declaration pairs it with (HostSuite), so the three cannot disagree.
class SuiteScope {
 public:
  explicit SuiteScope(SPBasicSuite* basic) noexcept : basic_(basic) {}
  ~SuiteScope();
  SuiteScope(const SuiteScope&) = delete;
  SuiteScope& operator=(const SuiteScope&) = delete;

  template <typename Suite>
  const Suite& get() {
    return *static_cast<const Suite*>(acquire(HostSuite<Suite>::kName, HostSuite<Suite>::kVersion));
  }

 private:
  struct Held {
    const char* name;
    A_long version;
    const void* table;
  };

  const void* acquire(const char* name, A_long version);

  SPBasicSuite* basic_;
  std::vector<Held> held_;
};

}  // namespace solvane
