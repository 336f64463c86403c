// The basic suite: suites acquired and released by name and version, with their accounting.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

// The host's sprintf has no buffer size; callers hand it buffers they know are large enough.
A_long ansi_sprintf(A_char* buffer, const A_char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsprintf writes without a bound and returns the number of characters written, not counting the
  // terminator, or a negative value on failure.
  const int count = std::vsprintf(buffer, format, args);
  va_end(args);
  return count;
}

// This is the key under which acquisitions and releases are counted: name "S" and version 2 give
// "S v2". A null name maps to "(null)", so it still pairs with its release.
std::string suite_key(const char* name, A_long version) {
  return std::string(name ? name : "(null)") + " v" + std::to_string(version);
}

// A served table under the name and version its declaration pairs it with.
struct Served {
  const char* name;
  A_long version;
  const void* table;
};

// Name and version come from HostSuite<Suite>, so a table cannot be filed under the name or
// version of another suite type.
template <typename Suite>
Served serve(const Suite* table) {
  return {HostSuite<Suite>::kName, HostSuite<Suite>::kVersion, table};
}

}  // namespace

const PF_ANSICallbacksSuite1* ansi_suite() {
  static const PF_ANSICallbacksSuite1 suite = [] {
    PF_ANSICallbacksSuite1 table = {};
    table.sprintf = &ansi_sprintf;
    return table;
  }();
  return &suite;
}

// Every suite the host serves.
const void* served_suite(int slot, const std::string& name, A_long version) {
  // The list is rebuilt on each lookup, so the slot-bound tables are those of the caller's slot.
  // The search is linear and needs both name and version to match; anything else gives null.
  const Served served[] = {
      serve(ansi_suite()),
      serve(slot_utility_suite(slot)),
      serve(param_utils_suite()),
      serve(pf_interface_suite()),
      serve(layer_suite()),
      serve(effect_suite()),
      serve(iterate8_suite()),
      serve(iterate16_suite()),
      serve(iterate_float_suite()),
      serve(color_param_suite()),
      serve(slot_handle_suite(slot)),
  };
  for (const Served& suite : served) {
    if (name == suite.name && version == suite.version) return suite.table;
  }
  return nullptr;
}

SPErr CallContext::acquire_suite(const char* name, A_long version, const void** suite) {
  const std::string key = suite_key(name, version);
  Event event{Callback::acquire_suite, 0, version, {}, name ? name : "", kSPNoError};
  if (!suite) {
    problem("AcquireSuite of \"" + key + "\" without a place for the table");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    return log(event);
  }
  *suite = nullptr;
  // A name listed in missing_suites is treated as absent. With missing_suites_succeed, the call
  // still reports success with a null table, counted in null_suites_ so that a later release
  // balances it; otherwise it returns kSuiteNotFound.
  const bool removed = name && faults_.missing_suites.count(name) != 0;
  const void* table = (name && !removed) ? served_suite(slot_, name, version) : nullptr;
  if (!table) {
    if (removed && faults_.missing_suites_succeed) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++null_suites_[key];
    } else {
      event.result = kSuiteNotFound;
    }
    return log(event);
  }
  *suite = table;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++suites_[key];
  }
  return log(event);
}

SPErr CallContext::release_suite(const char* name, A_long version) {
  const std::string key = suite_key(name, version);
  Event event{Callback::release_suite, 0, version, {}, name ? name : "", kSPNoError};
  bool unmatched = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto held = suites_.find(key);
    auto null_grant = null_suites_.find(key);
    // A release first pays off a real acquisition of the key, then a null grant; with neither
    // outstanding, it is logged as a problem.
    if (held != suites_.end() && held->second > 0) {
      --held->second;
    } else if (null_grant != null_suites_.end() && null_grant->second > 0) {
      --null_grant->second;
    } else {
      unmatched = true;
    }
  }
  if (unmatched) {
    problem("suite \"" + key + "\" released without being acquired");
    event.result = kSuiteNotFound;
  }
  return log(event);
}

}  // namespace minihost
}  // namespace solvane
