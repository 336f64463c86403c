// The iteration suites: the pixel function over an area, rows split over several threads as the
// real host does, so that a pixel function that is not thread-safe shows up in tests.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "call_context.h"

namespace solvane {
namespace minihost {
namespace {

template <typename P>
P* pixel_at(PF_EffectWorld* world, A_long x, A_long y) {
  char* row = static_cast<char*>(world->data) + static_cast<std::ptrdiff_t>(y) * world->rowbytes;
  return reinterpret_cast<P*>(row) + x;
}

PF_Rect intersect(const PF_Rect& a, const PF_EffectWorld& world) {
  return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, world.width),
          std::min(a.bottom, world.height)};
}

// A world whose rows can be walked: it has pixels, and its rows lie at least a row apart (either
// way: rows may be stored bottom first). Anything else would have the walk leave the buffer.
template <typename P>
bool walkable(const PF_EffectWorld& world) {
  const std::int64_t row = std::int64_t{world.width} * std::int64_t{sizeof(P)};
  const std::int64_t stride = world.rowbytes < 0 ? -std::int64_t{world.rowbytes} : world.rowbytes;
  return world.data && stride >= row;
}

bool same_rect(const PF_Rect& a, const PF_Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The most rows handed to a worker at a time: few enough that workers finish together however
// the cost is spread over the frame (a shape in one half makes that half dearer), enough that
// taking them costs nothing beside the pixels.
constexpr A_long kMostRowsPerTake = 8;

// A worker renders the band of take rows starting at first, then takes the next free band from
// next until none is left or a pixel function has failed.
template <typename P>
void run_rows(PF_Err (*fn)(void*, A_long, A_long, P*, P*), void* refcon, PF_EffectWorld* src,
              PF_EffectWorld* dst, const PF_Rect& area, A_long take, std::int64_t first,
              std::atomic<std::int64_t>& next, std::atomic<PF_Err>& error) {
  // 64-bit row numbers: the bands handed out run past the last row, which may be near 2^31.
  for (; first < area.bottom; first = next.fetch_add(take)) {
    const auto end = static_cast<A_long>(std::min<std::int64_t>(area.bottom, first + take));
    for (auto y = static_cast<A_long>(first); y < end; ++y) {
      if (error.load(std::memory_order_relaxed) != PF_Err_NONE) return;
      P* in = src ? pixel_at<P>(src, area.left, y) : nullptr;
      P* out = pixel_at<P>(dst, area.left, y);
      for (A_long x = area.left; x < area.right; ++x, ++out) {
        const PF_Err result = fn(refcon, x, y, in, out);
        if (result != PF_Err_NONE) {
          PF_Err none = PF_Err_NONE;
          error.compare_exchange_strong(none, result);
          return;
        }
        if (in) ++in;
      }
    }
  }
}

// The pixel type decides the suite.
template <typename P>
struct IterateSuiteOf;
template <>
struct IterateSuiteOf<PF_Pixel> {
  using Suite = PF_Iterate8Suite1;
};
template <>
struct IterateSuiteOf<PF_Pixel16> {
  using Suite = PF_iterate16Suite1;
};
template <>
struct IterateSuiteOf<PF_PixelFloat> {
  using Suite = PF_iterateFloatSuite1;
};

template <typename P>
PF_Err route_iterate(PF_InData* in_data, A_long progress_base, A_long progress_final,
                     PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                     PF_Err (*fn)(void*, A_long, A_long, P*, P*), PF_EffectWorld* dst) {
  CallContext* context = in_data ? CallContext::from_ref(in_data->effect_ref) : nullptr;
  if (!context) return PF_Err_BAD_CALLBACK_PARAM;
  return context->iterate<P>(HostSuite<typename IterateSuiteOf<P>::Suite>::kName, progress_base,
                             progress_final, src, area, refcon, fn, dst);
}

// The table of the pixel type's suite, its one function routed to the command's context.
template <typename P>
const typename IterateSuiteOf<P>::Suite* iterate_suite() {
  static const auto suite = [] {
    typename IterateSuiteOf<P>::Suite table = {};
    table.iterate = &route_iterate<P>;
    return table;
  }();
  return &suite;
}

}  // namespace

template <typename P>
PF_Err CallContext::iterate(const char* suite, A_long progress_base, A_long progress_final,
                            PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                            PF_Err (*fn)(void*, A_long, A_long, P*, P*), PF_EffectWorld* dst) {
  const A_long call = next_call(Callback::iterate);
  Event event{Callback::iterate, progress_base, progress_final, {}, suite, PF_Err_NONE};
  if (faults_.iterate.hits(call)) {
    event.result = faults_.iterate.error;
    return log(event);
  }
  if (!dst || !dst->data || !fn) {
    problem(std::string(suite) + " iterate without a destination or a pixel function");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    return log(event);
  }
  if (!walkable<P>(*dst) || (src && !walkable<P>(*src))) {
    problem(std::string(suite) + " iterate over a world without pixels or with overlapping rows");
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    return log(event);
  }
  event.rect = area ? *area : PF_Rect{0, 0, dst->width, dst->height};
  PF_Rect rows = intersect(event.rect, *dst);
  if (src) rows = intersect(rows, *src);
  if (!same_rect(rows, event.rect) && rows.left < rows.right && rows.top < rows.bottom) {
    problem(std::string(suite) + " iterate over an area beyond the images");
  }
  if (rows.left >= rows.right || rows.top >= rows.bottom) return log(event);

  // Every worker starts on a band of its own, so that all of them take part however small the
  // area is; the rest of the rows go to whichever worker is free first.
  const A_long height = rows.bottom - rows.top;
  const A_long workers = std::min<A_long>(static_cast<A_long>(host_.iteration_threads_), height);
  const A_long take = std::min(kMostRowsPerTake, height / workers);
  std::atomic<std::int64_t> next{rows.top + std::int64_t{workers} * take};
  std::atomic<PF_Err> error{PF_Err_NONE};
  std::vector<std::thread> threads;
  for (A_long worker = 1; worker < workers; ++worker) {
    threads.emplace_back(run_rows<P>, fn, refcon, src, dst, std::cref(rows), take,
                         rows.top + std::int64_t{worker} * take, std::ref(next), std::ref(error));
  }
  run_rows<P>(fn, refcon, src, dst, rows, take, rows.top, next, error);
  for (auto& thread : threads) thread.join();
  event.result = error.load();
  return log(event);
}

const PF_Iterate8Suite1* iterate8_suite() {
  return iterate_suite<PF_Pixel>();
}

const PF_iterate16Suite1* iterate16_suite() {
  return iterate_suite<PF_Pixel16>();
}

const PF_iterateFloatSuite1* iterate_float_suite() {
  return iterate_suite<PF_PixelFloat>();
}

}  // namespace minihost
}  // namespace solvane
