// A command's context: its records, the snapshot it works on, the call log and its leftovers.
#include "call_context.h"

#include <atomic>

#include "record_guard.h"

namespace solvane {
namespace minihost {
namespace {

// Shared by every context. fetch_add gives concurrent constructors distinct serials, and starting
// at 1 means 0 is never a command's serial.
std::atomic<std::uint64_t> g_next_serial{1};

}  // namespace

CallContext::CallContext(Host& host, PF_Cmd cmd, const CallSetup& setup, PF_OutData* out_data)
    : host_(host),
      cmd_(cmd),
      serial_(g_next_serial.fetch_add(1)),
      faults_(host.faults),
      setup_(setup),
      out_data_(out_data) {
  {
    // The host's parameter list is copied under its mutex, so the snapshot is consistent even
    // while another thread changes it.
    std::lock_guard<std::mutex> lock(host.mutex_);
    for (const auto& held : host.params_) params_.push_back(held.current);
  }
  // Parameter 0 is the layer: its pixels are replaced by the frame this command works on.
  if (!params_.empty() && setup.layer_pixels) params_[0].u.ld = *setup.layer_pixels;

  // The slot is leased before pica_basicP is filled below, since the basic suite handed to the
  // module is the slot's own.
  slot_ = lease_slot(this);
  fill_guard(in_data_);
  if (out_data_) {
    // The caller's out_data is saved before the guard pattern is written over it, so the
    // destructor can restore it.
    out_data_given_ = *out_data_;
    fill_guard(*out_data_);
  }
  install_interact_callbacks(in_data_.inter);
  in_data_.utils = util_callbacks();
  in_data_.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
  in_data_.current_time = host.current_time_;
  in_data_.time_step = host.time_step_;
  in_data_.time_scale = host.time_scale_;
  // The layer's size, as the host reports it; 0 by 0 for commands without a frame.
  in_data_.width = setup.layer_pixels ? setup.layer_pixels->width : 0;
  in_data_.height = setup.layer_pixels ? setup.layer_pixels->height : 0;
  in_data_.downsample_x = setup.downsample_x;
  in_data_.downsample_y = setup.downsample_y;
  in_data_.pica_basicP = slot_basic_suite(slot_);
  // The hook runs last, so it can override any field set above.
  if (setup.edit_in_data) setup.edit_in_data(in_data_);
}

CallContext::~CallContext() {
  if (out_data_) restore_guard(*out_data_, out_data_given_);
  return_slot(slot_);
}

A_long CallContext::next_call(Callback kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The count for each callback kind starts at 1 on the first call; fault hits compares against
  // this number.
  return ++calls_[kind];
}

PF_Err CallContext::log(Event event) {
  std::lock_guard<std::mutex> lock(mutex_);
  const PF_Err result = event.result;
  events_.push_back(std::move(event));
  return result;
}

void CallContext::problem(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  problems_.push_back(text);
}

// Suites granted with a null table are not counted as held, and recorded problems follow the ones
// found here.
Balance CallContext::leftovers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Balance balance;
  for (const auto& suite : suites_) {
    balance.held_suites += suite.second;
    if (suite.second > 0) {
      balance.problems.push_back("suite \"" + suite.first + "\" acquired and not released");
    }
  }
  for (const auto& checkout : checkouts_) {
    if (checkout.second.held) {
      ++balance.held_checkouts;
      balance.problems.push_back("parameter " + std::to_string(checkout.second.index) +
                                 " checked out and not checked in");
    }
  }
  // Each still-live effect handle counts, but only one problem line is added however many there
  // are.
  for (bool live : effect_live_) balance.live_effects += live ? 1 : 0;
  if (balance.live_effects) balance.problems.push_back("effect handle not disposed");
  for (const std::string& damage :
       {guard_damage(in_data_), out_data_ ? guard_damage(*out_data_) : std::string()}) {
    if (!damage.empty()) balance.problems.push_back(damage);
  }
  balance.problems.insert(balance.problems.end(), problems_.begin(), problems_.end());
  return balance;
}

std::vector<Event> CallContext::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::optional<PF_RenderRequest> CallContext::layer_request() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return layer_request_;
}

}  // namespace minihost
}  // namespace solvane
