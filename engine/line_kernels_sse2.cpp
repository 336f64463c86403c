// The spectral line filter's kernels for SSE2, which every x86-64 processor runs: two doubles a
// vector, a batch of four lines.
#include <emmintrin.h>

#include "line_kernels.h"

namespace solvane::line_kernels {
namespace {

using Vec = __m128d;
// Two doubles fill one 128-bit SSE2 register.
constexpr int kLanes = 2;

Vec load(const double* p) {
  return _mm_loadu_pd(p);
}
void store(double* p, Vec v) {
  _mm_storeu_pd(p, v);
}
// Reads only 8 bytes (two floats, p[0] and p[1]) into the low half, then widens both to doubles.
Vec load_floats(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
// Narrows both lanes to floats and writes only the low 8 bytes, so nothing past p[1] is touched.
void store_floats(float* p, Vec v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}
Vec splat(double x) {
  return _mm_set1_pd(x);
}
Vec add(Vec a, Vec b) {
  return _mm_add_pd(a, b);
}
Vec sub(Vec a, Vec b) {
  return _mm_sub_pd(a, b);
}
Vec mul(Vec a, Vec b) {
  return _mm_mul_pd(a, b);
}
// A separate multiply then add, so each step rounds on its own; SSE2 has no fused multiply-add.
Vec mul_add(Vec a, Vec b, Vec c) {
  return _mm_add_pd(_mm_mul_pd(a, b), c);
}
Vec mul_sub(Vec a, Vec b, Vec c) {
  return _mm_sub_pd(_mm_mul_pd(a, b), c);
}
Vec neg_mul_add(Vec a, Vec b, Vec c) {
  return _mm_sub_pd(c, _mm_mul_pd(a, b));
}
// A 2×2 transpose: v[0] = (a, b) and v[1] = (c, d) become (a, c) and (b, d). low is kept aside
// because v[0] is still needed for v[1].
void transpose(Vec* v) {
  const Vec low = _mm_unpacklo_pd(v[0], v[1]);
  v[1] = _mm_unpackhi_pd(v[0], v[1]);
  v[0] = low;
}

#include "line_kernels_body.inc"

}  // namespace

Kernels sse2_kernels() {
  return Kernels{kBatch,       &spectral,           &window,           &window_sweep,
                 &window_down, &window_down_across, &forward_transform};
}

}  // namespace solvane::line_kernels
