// The engine's working-image memory, served by the host's handle suite.
#include "handle_provider.h"
#include "pf_suites.h"
#include "suite_scope.h"

namespace solvane {

namespace {

// Holds "PF Handle Suite" for one provider step and releases it with the object.
class HostHandleProvider final : public HandleProvider {
 public:
  explicit HostHandleProvider(SPBasicSuite* basic)
      : scope_(basic), suite_(scope_.get<PF_HandleSuite1>()) {
    // All four up front: a block that could be had but not locked or given back would leak.
    required(suite_.host_new_handle);
    required(suite_.host_lock_handle);
    required(suite_.host_unlock_handle);
    required(suite_.host_dispose_handle);
  }

  PF_Handle new_handle(std::uint64_t size) override { return suite_.host_new_handle(size); }
  void* lock_handle(PF_Handle handle) override { return suite_.host_lock_handle(handle); }
  void unlock_handle(PF_Handle handle) override { suite_.host_unlock_handle(handle); }
  void dispose_handle(PF_Handle handle) override { suite_.host_dispose_handle(handle); }

 private:
  SuiteScope scope_;
  const PF_HandleSuite1& suite_;
};

}  // namespace

std::unique_ptr<HandleProvider> open_handle_provider(PF_InData* in_data) {
  return std::make_unique<HostHandleProvider>(in_data ? in_data->pica_basicP : nullptr);
}

}  // namespace solvane
