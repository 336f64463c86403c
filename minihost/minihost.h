// The embedded host: loads an effect module and drives its entry function the way the compositing
// host does, without the host.
//
// What it serves
// - The commands: global setup, parameter setup, About, the parameter user-interface update, the
//   two-step smart render, the plain render, and any raw command through send().
// - The host's own records (platform/), at their full size, with the members the host sets.
// - The callbacks and suites a Solvane module uses, reached through in_data and its basic suite
//   (the list is served_suite in basic_suite.cpp). The handle suite hands out real blocks from
//   the host's frame pool, the colour suite gives each 8-bit channel / 255 in single precision,
//   and the iteration suites run the pixel function over the area on at least two threads.
//
// Checks for tests
// - Guard bytes: every byte of in_data and out_data that a module must leave alone holds a
//   pattern during a command; one that changed is a problem of the command's report
//   (record_guard.h).
// - Accounting: live handles, lock counts, suites acquired and not released, parameter checkouts
//   not checked in, effect handles not disposed, and every misuse (unknown handle, unlock of an
//   unlocked block, release of a suite never acquired). Each command returns a CallReport with
//   what it left behind; Host::balance() sums up everything since the host was made.
// - Fault injection (Faults): failing handles, parameter checkouts and checkins, smart-render
//   checkouts, registration, missing suites and the project-side calls of the UI update.
//
// Memory
// - Handles, output worlds and the images made with frame_pool() come from the host's frame pool
//   (frame_pool.h): a sequence of frames reuses the blocks of the frames before it. A block
//   given back to the pool counts as disposed. The pool is released with the host.
//
// Threads
// - Several Host objects may share one Module and run on different threads.
// - render() may also run concurrently on one Host from several threads (a host's multi-frame
//   rendering): each call works on its own context and a snapshot of the parameter values and
//   faults. Every other member function must not overlap with any call on the same Host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "aegp_suites.h"
#include "frame_pool.h"
#include "pf_effect.h"
#include "pf_smart.h"
#include "pf_suites.h"
#include "pf_world.h"

namespace solvane {
namespace minihost {

// ---------------------------------------------------------------------------------------------
// Loading a module

// Raised when a module cannot be loaded or lacks the entry function; what() names the path and
// the system's reason.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One loaded effect module. Unloaded when the last owner lets go.
class Module {
 public:
  // Loads the module (dlopen with RTLD_NOW | RTLD_LOCAL; LoadLibraryW of the UTF-8 path on
  // Windows) and looks up entryPointFunc by name. Raises ModuleError on failure.
  static std::shared_ptr<Module> load(const std::string& path);
  // An entry function linked into the caller (tests of the host itself); nothing is unloaded.
  static std::shared_ptr<Module> from_entry(PF_EntryPoint entry, const std::string& name);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  PF_EntryPoint entry() const { return entry_; }
  const std::string& path() const { return path_; }

 private:
  Module(std::string path, void* native, PF_EntryPoint entry);
  std::string path_;
  void* native_;
  PF_EntryPoint entry_;
};

// ---------------------------------------------------------------------------------------------
// Images in host layout

// Pixel memory from a frame pool, or from the heap without one. Copies of an image draw from
// the same pool; moves take the memory along.
class PixelAllocator {
 public:
  using value_type = std::uint8_t;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  template <typename U>
  struct rebind {  // bytes only: the one element type an image holds
    static_assert(std::is_same_v<U, std::uint8_t>);
    using other = PixelAllocator;
  };
  PixelAllocator() = default;
  explicit PixelAllocator(std::shared_ptr<FramePool> pool) : pool_(std::move(pool)) {}

  std::uint8_t* allocate(std::size_t size);  // raises std::bad_alloc
  void deallocate(std::uint8_t* data, std::size_t size) noexcept;
  bool operator==(const PixelAllocator& other) const { return pool_ == other.pool_; }
  bool operator!=(const PixelAllocator& other) const { return pool_ != other.pool_; }

 private:
  std::shared_ptr<FramePool> pool_;
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator>;

// A host image that owns its pixels: depth 8 (PF_Pixel), 16 (PF_Pixel16) or 32 (PF_PixelFloat),
// channels alpha, red, green, blue, rows rowbytes apart. New images are zero-filled.
class Image {
 public:
  Image() = default;
  // rowbytes 0 means packed rows (width x pixel size). Raises std::invalid_argument for an
  // unknown depth, a negative size or rowbytes shorter than a row. The pixels come from pool
  // when one is given (Host::frame_pool()), else from the heap.
  Image(A_long depth, A_long width, A_long height, A_long rowbytes = 0,
        std::shared_ptr<FramePool> pool = nullptr);

  A_long depth() const { return depth_; }
  A_long width() const { return width_; }
  A_long height() const { return height_; }
  A_long rowbytes() const { return rowbytes_; }
  std::size_t pixel_size() const;  // 4, 8 or 16 bytes

  void* row(A_long y) { return bytes_.data() + static_cast<std::size_t>(y) * rowbytes_; }
  const void* row(A_long y) const {
    return bytes_.data() + static_cast<std::size_t>(y) * rowbytes_;
  }
  // P must be the depth's pixel type.
  template <typename P>
  P& at(A_long x, A_long y) {
    return static_cast<P*>(row(y))[x];
  }
  template <typename P>
  const P& at(A_long x, A_long y) const {
    return static_cast<const P*>(row(y))[x];
  }
  PixelBytes& bytes() { return bytes_; }
  const PixelBytes& bytes() const { return bytes_; }

  // Every byte of the buffer, padding included.
  void fill_bytes(std::uint8_t value);
  // Every channel of every pixel: NaN at depth 32 (shows unwritten pixels), else 0xAB bytes.
  void fill_marker();

  // A record over this image's pixels: extent_hint the whole image, PF_WorldFlag_DEEP at depth
  // 16, PF_WorldFlag_WRITEABLE, pixel aspect ratio 1/1, origin 0, 0. Valid while the image lives
  // and is not resized.
  PF_EffectWorld world();

  // Same depth and size and the same pixel bytes within every row (padding ignored).
  bool same_pixels(const Image& other) const;

 private:
  A_long depth_ = 8;
  A_long width_ = 0;
  A_long height_ = 0;
  A_long rowbytes_ = 0;
  PixelBytes bytes_;
};

// ---------------------------------------------------------------------------------------------
// Accounting and the call log

// Every callback the host serves, as it appears in the call log.
enum class Callback {
  add_param,
  checkout_param,  // index = parameter, value = what_time
  checkin_param,   // index = parameter of the last checkout at that record, -1 if none
  acquire_suite,   // text = suite name, value = version
  release_suite,
  new_handle,  // value = size (clamped to 32 bits), result 0 or PF_Err_OUT_OF_MEMORY when null
  dispose_handle,
  checkout_layer,         // index = parameter, value = checkout id, rect = the request's rect
  checkout_layer_pixels,  // value = checkout id
  checkin_layer_pixels,
  checkout_output,
  iterate,  // text = suite name, rect = area, index = progress base, value = progress final
  color_to_float,
  update_param_ui,     // index = parameter, value = the ui_flags sent
  register_with_aegp,  // text = name
  get_effect_layer,
  get_layer_current_time,
  get_new_effect,  // value = the plug-in id passed
  dispose_effect,
};

struct Event {
  Callback kind;
  A_long index = 0;
  A_long value = 0;
  PF_LRect rect = {};
  std::string text;
  PF_Err result = PF_Err_NONE;  // what the host answered
};

// What is still outstanding, and every misuse seen.
struct Balance {
  A_long live_handles = 0;    // blocks not disposed
  A_long locked_handles = 0;  // live blocks whose lock count is not zero
  A_long held_suites = 0;     // acquisitions not released
  A_long held_checkouts = 0;  // successful parameter checkouts not checked in
  A_long live_effects = 0;    // effect handles not disposed
  // Each leftover by name (which suite, which parameter) and every misuse of a callback.
  std::vector<std::string> problems;

  bool balanced() const;
  // One line per item that is not balanced; empty when balanced.
  std::string describe() const;
};

// What one command did: its result, the callbacks in call order, and what it left behind.
struct CallReport {
  PF_Cmd cmd = 0;
  PF_Err result = PF_Err_NONE;
  std::vector<Event> events;
  Balance balance;

  std::size_t count(Callback kind) const;
  std::vector<Event> of(Callback kind) const;
};

// ---------------------------------------------------------------------------------------------
// Fault injection

// Makes the n-th call of one callback within a command fail (1-based; 0 never, -1 every call).
struct CallFault {
  A_long at = 0;
  PF_Err error = PF_Err_NONE;  // the code returned; 0 with null_result gives success without data
  bool null_result = false;    // hand out a null world, layer or effect handle
  bool hits(A_long call_number) const { return at == -1 || (at > 0 && call_number == at); }
};

// The error AcquireSuite returns for a suite the host does not serve or that a test removed.
constexpr SPErr kSuiteNotFound = 0x53214664;

struct Faults {
  A_long fail_new_handle_at = 0;             // the n-th host_new_handle of a command returns null
  A_u_longlong largest_handle = 0;           // host_new_handle refuses larger blocks; 0: any size
  std::map<A_long, PF_Err> checkout_errors;  // parameter index -> checkout_param result
  std::map<A_long, PF_Err> checkin_errors;   // parameter index -> checkin_param result
  std::set<std::string> missing_suites;      // AcquireSuite answers kSuiteNotFound
  bool missing_suites_succeed = false;       // ... or answers 0 with a null table
  A_Err register_error = 0;                  // AEGP_RegisterWithAEGP's result
  CallFault add_param;
  CallFault checkout_layer;
  CallFault checkout_layer_pixels;
  CallFault checkout_output;
  CallFault iterate;
  CallFault get_effect_layer;  // null_result: no layer
  CallFault get_layer_current_time;
  CallFault get_new_effect;  // null_result: no effect handle
  CallFault dispose_effect;
  CallFault update_param_ui;
};

// ---------------------------------------------------------------------------------------------
// Commands

// Per-command settings of raw sends and of the pre-render.
struct CallSetup {
  PF_RationalScale downsample_x = {1, 1};
  PF_RationalScale downsample_y = {1, 1};
  PF_EffectWorld* layer_pixels = nullptr;  // what checkout_layer_pixels hands out
  PF_EffectWorld* output = nullptr;        // what checkout_output hands out
  PF_LRect layer_result_rect = {};         // what checkout_layer reports
  PF_LRect layer_max_result_rect = {};
  // Runs last on the prepared in_data, so that a test can send hostile records.
  std::function<void(PF_InData&)> edit_in_data;
};

// One smart pre-render: the host's request and output record, what the layer checkout reports.
struct PreRenderSetup {
  PF_RenderRequest request = {};
  A_short bitdepth = 8;
  PF_PreRenderOutput initial = {};  // the output record as the host hands it in
  PF_LRect layer_result_rect = {};
  PF_LRect layer_max_result_rect = {};
};

// The records of one frame as the host fills them: a request for a whole frame (field
// PF_Field_FRAME, every channel), and the pre-render and render inputs that carry it.
PF_RenderRequest frame_request(A_long width, A_long height);
PF_PreRenderInput pre_render_input(const PF_RenderRequest& request, A_short bitdepth);
PF_SmartRenderInput smart_render_input(const PF_RenderRequest& request, A_short bitdepth,
                                       void* pre_render_data);

struct PreRenderResult {
  PF_Err err = PF_Err_NONE;
  PF_PreRenderOutput output = {};
  PF_RenderRequest layer_request = {};  // the request checkout_layer received (if called)
  CallReport report;
};

enum class RenderPath { smart, plain };

// The smart path sends the pre-render with a request for the whole output and a layer checkout
// that reports the input's rectangle, then the smart render; the plain path sends PF_Cmd_RENDER
// with the input in the first parameter. The output is a fresh image of the input's depth.
struct RenderOptions {
  RenderPath path = RenderPath::smart;
  PF_RationalScale downsample_x = {1, 1};
  PF_RationalScale downsample_y = {1, 1};
  std::optional<A_short> bitdepth;      // smart path: sent instead of the input's depth
  std::optional<PF_LRect> extent_hint;  // the output's extent_hint; the whole image if unset
  std::optional<A_long> output_width;   // the output's size; the input's if unset
  std::optional<A_long> output_height;
  std::function<void(Image&)> prefill;  // runs on the fresh (zeroed) output before the render
  bool validate_params = true;          // check the held values first (ParamError)
};

struct RenderResult {
  PF_Err err = PF_Err_NONE;  // the first failing command's code, else the render's
  Image output;
  PF_PreRenderOutput pre_render = {};  // smart path: what the pre-render reported
  CallReport pre_render_report;        // smart path only
  CallReport render_report;            // empty when the pre-render failed
};

// Raised by render() when a held parameter value lies outside what its registration allows, and
// by the value accessors on a wrong index or type; what() names the parameter and the problem.
class ParamError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class CallContext;

// A host over one loaded module: one effect instance with its held parameter values.
class Host {
 public:
  explicit Host(std::shared_ptr<Module> module);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Fault injection for the following commands; each command takes a snapshot when it starts.
  Faults faults;

  // Time handed to the plug-in in in_data (and expected back in parameter checkouts).
  void set_time(A_long current_time, A_long time_step, A_u_long time_scale);
  // Threads of the iteration suites (raised to 2 at least; default: the cores, at least 2).
  void set_iteration_threads(unsigned threads);
  // The id AEGP_RegisterWithAEGP hands out.
  void set_plugin_id(AEGP_PluginID id) { plugin_id_ = id; }

  // --- The plain commands. Each returns the entry function's result; last_report() has more.
  PF_Err global_setup();            // out_data in last_out_data()
  PF_Err params_setup();            // keeps every registered definition
  PF_Err about(std::string* text);  // the return message up to its NUL
  PF_Err update_params_ui();        // keeps the ui_flags the plug-in sends
  const PF_OutData& last_out_data() const { return last_out_; }
  CallReport last_report() const;

  // --- Parameters. Index 0 is the input layer; 1.. the registered ones in order. The current
  // values start as the registered values; the accessors raise ParamError on a wrong index or
  // a type the accessor does not serve.
  std::size_t param_count() const { return params_.size(); }  // num_params, input included
  const PF_ParamDef& registered(A_long index) const;
  const PF_ParamDef& current(A_long index) const;
  A_long find_param(const std::string& name) const;      // -1 when no parameter has that name
  std::vector<std::string> choices(A_long index) const;  // a popup's choice names
  std::string label(A_long index) const;                 // a checkbox's label
  A_long get_int(A_long index) const;                    // slider, popup, checkbox
  double get_float(A_long index) const;                  // float slider
  PF_Pixel get_color(A_long index) const;                // colour
  void set_int(A_long index, A_long value);
  void set_float(A_long index, double value);
  void set_color(A_long index, PF_Pixel value);
  PF_ParamUIFlags ui_flags(A_long index) const;
  // Empty when every held value fits its registration, else the first problem.
  std::string validate_params() const;

  // --- Rendering. Safe to call concurrently on one Host (see the top of this file).
  // One frame through smart pre-render and smart render (or the plain render).
  RenderResult render(const Image& input, const RenderOptions& options = {});
  PreRenderResult pre_render(const PreRenderSetup& setup);

  // --- Raw access: any command with any records. in_data is built by the host (callbacks,
  // basic suite, time, downsample) and then edited by setup.edit_in_data.
  PF_Err send(PF_Cmd cmd, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
              void* extra, const CallSetup& setup = {}, CallReport* report = nullptr);
  // The smart-render callback tables, for extra records built by hand; they route every call
  // through effect_ref.
  static PF_PreRenderCallbacks* pre_render_callbacks();
  static PF_SmartRenderCallbacks* smart_render_callbacks();

  // --- Memory: the pool handles and output images come from; images made from it (the layer
  // of a frame, say) reuse the same blocks. Released when the host goes; images still holding
  // its blocks free them when they go.
  const std::shared_ptr<FramePool>& frame_pool() const { return pool_; }

  // --- Accounting over the host's whole life: handles still live or locked, and the
  // suites, checkouts, effect handles and misuses every finished command left behind.
  Balance balance() const;

 private:
  friend class CallContext;
  struct HeldParam {
    PF_ParamDef registered;
    PF_ParamDef current;
    std::string names;  // a popup's choice list or a checkbox's label, copied at registration
  };
  const HeldParam& held(A_long index) const;
  HeldParam& held(A_long index);
  void finish(CallContext& context, PF_Err result, CallReport* report);
  RenderResult render_smart(const Image& input, const RenderOptions& options);
  RenderResult render_plain(const Image& input, const RenderOptions& options);

  std::shared_ptr<Module> module_;
  std::vector<HeldParam> params_;
  PF_OutData last_out_ = {};
  AEGP_PluginID plugin_id_ = 0x50DA;
  A_long current_time_ = 0;
  A_long time_step_ = 1;
  A_u_long time_scale_ = 24;
  unsigned iteration_threads_;
  std::shared_ptr<FramePool> pool_;

  mutable std::mutex mutex_;  // guards what concurrent renders share: below and the handles
  CallReport last_report_;
  Balance leftovers_;  // what finished commands left behind
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace minihost
}  // namespace solvane
