// One command in flight: the records handed to the plug-in and everything its callbacks did.
//
// The plug-in reaches the host only through plain C function pointers. Callbacks that carry the
// effect_ref (or an in_data, a layer or an effect handle made by this context) find their
// context from it. The basic suite, the handle suite and the utility suite carry nothing of the
// kind, so every context leases a slot: a set of function tables bound to that slot at compile
// time. That routes every callback to its command whatever thread makes it, which a host with
// concurrent frames and multi-threaded pixel passes needs.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "minihost.h"
#include "suite_tables.h"

namespace solvane {
namespace minihost {

// Registered handles of one host: blocks of its frame pool with their lock counts.
struct Host::Handles {
  struct Block {
    void* data = nullptr;
    std::size_t size = 0;     // as asked for: the pool takes it back by size
    std::uint64_t owner = 0;  // serial of the command that made it
    A_long locks = 0;
  };
  std::map<const void*, Block> blocks;  // keyed by the handle handed out
};

class CallContext {
 public:
  // Takes a snapshot of the host's faults and parameter values and leases a slot (waits while
  // every slot is busy). Fills the bytes of in_data and of out_data (when given) that a module
  // must leave alone with the guard pattern (record_guard.h); out_data gets its own bytes back
  // when the context ends.
  CallContext(Host& host, PF_Cmd cmd, const CallSetup& setup, PF_OutData* out_data);
  ~CallContext();
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  // The context of a live command, found from what a callback carries; null when none matches.
  static CallContext* from_ref(PF_ProgPtr effect_ref);
  static CallContext* from_slot(int slot);
  static CallContext* from_layer(AEGP_LayerH layer);
  static CallContext* from_effect(AEGP_EffectRefH effect);

  PF_InData& in_data() { return in_data_; }
  Host& host() { return host_; }
  const Faults& faults() const { return faults_; }
  const CallSetup& setup() const { return setup_; }
  PF_Cmd cmd() const { return cmd_; }
  std::uint64_t serial() const { return serial_; }

  // The call log. next_call numbers the calls of one callback within the command, from 1.
  A_long next_call(Callback kind);
  PF_Err log(Event event);
  void problem(const std::string& text);

  // What the command leaves behind, apart from handles (the host counts those), and any guard
  // byte of in_data or out_data the module overwrote.
  Balance leftovers() const;
  std::vector<Event> events() const;
  std::optional<PF_RenderRequest> layer_request() const;

  // Basic suite.
  SPErr acquire_suite(const char* name, A_long version, const void** suite);
  SPErr release_suite(const char* name, A_long version);
  // Handle suite.
  PF_Handle new_handle(A_u_longlong size);
  void* lock_handle(PF_Handle handle);
  void unlock_handle(PF_Handle handle);
  void dispose_handle(PF_Handle handle);
  // Parameters and their user-interface state.
  PF_Err add_param(PF_ParamIndex index, const PF_ParamDef* def);
  PF_Err checkout_param(PF_ParamIndex index, A_long what_time, PF_ParamDef* param);
  PF_Err checkin_param(PF_ParamDef* param);
  PF_Err color_to_float(const PF_ParamDef* color, PF_PixelFloat* fp_color);
  PF_Err update_param_ui(PF_ParamIndex index, const PF_ParamDef* def);
  // Project side.
  A_Err register_with_aegp(const A_char* name, AEGP_PluginID* plugin_id);
  A_Err get_effect_layer(AEGP_LayerH* layer);
  A_Err get_layer_current_time(A_Time* time);
  A_Err get_new_effect(AEGP_PluginID plugin_id, AEGP_EffectRefH* effect);
  A_Err dispose_effect(AEGP_EffectRefH effect);
  // Smart render.
  PF_Err checkout_layer(A_long index, A_long checkout_id, const PF_RenderRequest* req,
                        PF_CheckoutResult* result);
  PF_Err checkout_layer_pixels(A_long checkout_id, PF_EffectWorld** pixels);
  PF_Err checkin_layer_pixels(A_long checkout_id);
  PF_Err checkout_output(PF_EffectWorld** output);
  // Iteration: runs fn over area on the host's threads; P is the pixel type.
  template <typename P>
  PF_Err iterate(const char* suite, A_long progress_base, A_long progress_final,
                 PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                 PF_Err (*fn)(void*, A_long, A_long, P*, P*), PF_EffectWorld* dst);

 private:
  static constexpr int kEffectTokens = 16;
  struct Checkout {
    A_long index;
    bool held;
  };

  Host& host_;
  const PF_Cmd cmd_;
  const std::uint64_t serial_;
  const Faults faults_;
  const CallSetup setup_;
  std::vector<PF_ParamDef> params_;  // values handed out by checkouts, index 0 the layer
  PF_InData in_data_ = {};
  PF_OutData* out_data_;
  PF_OutData out_data_given_ = {};  // as the caller handed it in
  int slot_ = -1;

  mutable std::mutex mutex_;  // guards the log and the bookkeeping below
  std::vector<Event> events_;
  std::map<Callback, A_long> calls_;
  std::vector<std::string> problems_;
  std::map<std::string, A_long> suites_;       // "name vN" -> acquisitions not released
  std::map<std::string, A_long> null_suites_;  // grants of a null table, not counted as held
  std::map<const PF_ParamDef*, Checkout> checkouts_;
  std::optional<PF_RenderRequest> layer_request_;
  char layer_token_ = 0;
  std::array<char, kEffectTokens> effect_tokens_ = {};
  std::array<bool, kEffectTokens> effect_live_ = {};
};

// Slot leases.
int lease_slot(CallContext* context);
void return_slot(int slot);
// The tables of one slot.
SPBasicSuite* slot_basic_suite(int slot);
const PF_HandleSuite1* slot_handle_suite(int slot);
const AEGP_UtilitySuite3* slot_utility_suite(int slot);

}  // namespace minihost
}  // namespace solvane
