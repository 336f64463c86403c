// The spectral line filter's kernels for AVX-512 (F): eight doubles a vector, a batch of sixteen
// lines. Compiled with -mavx512f; called only where runs_here(VectorIsa::avx512).
#include <immintrin.h>

#include "line_kernels.h"

// GCC 12's AVX-512 intrinsics give their unused source operand the value of a variable initialised
// with itself (_mm512_undefined_pd), which its own warnings report at every call.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace solvane::line_kernels {
namespace {

using Vec = __m512d;
constexpr int kLanes = 8;

Vec load(const double* p) {
  return _mm512_loadu_pd(p);
}
void store(double* p, Vec v) {
  _mm512_storeu_pd(p, v);
}
Vec load_floats(const float* p) {
  return _mm512_cvtps_pd(_mm256_loadu_ps(p));
}
void store_floats(float* p, Vec v) {
  _mm256_storeu_ps(p, _mm512_cvtpd_ps(v));
}
Vec splat(double x) {
  return _mm512_set1_pd(x);
}
Vec add(Vec a, Vec b) {
  return _mm512_add_pd(a, b);
}
Vec sub(Vec a, Vec b) {
  return _mm512_sub_pd(a, b);
}
Vec mul(Vec a, Vec b) {
  return _mm512_mul_pd(a, b);
}
Vec mul_add(Vec a, Vec b, Vec c) {
  return _mm512_fmadd_pd(a, b, c);
}
Vec mul_sub(Vec a, Vec b, Vec c) {
  return _mm512_fmsub_pd(a, b, c);
}
Vec neg_mul_add(Vec a, Vec b, Vec c) {
  return _mm512_fnmadd_pd(a, b, c);
}
// Pairs within each 128-bit quarter, then quarters gathered in two steps: pair k of
// unpacklo(v[2m], v[2m+1]) holds value 2k of both rows, of unpackhi value 2k + 1.
void transpose(Vec* v) {
  Vec t[8];
  for (int m = 0; m < 4; ++m) {
    t[2 * m] = _mm512_unpacklo_pd(v[2 * m], v[2 * m + 1]);
    t[2 * m + 1] = _mm512_unpackhi_pd(v[2 * m], v[2 * m + 1]);
  }
  for (int odd = 0; odd < 2; ++odd) {
    // Quarters 0 and 1, then 2 and 3, of rows 0-3 and of rows 4-7.
    const Vec low03 = _mm512_shuffle_f64x2(t[odd], t[2 + odd], 0x44);
    const Vec high03 = _mm512_shuffle_f64x2(t[odd], t[2 + odd], 0xEE);
    const Vec low47 = _mm512_shuffle_f64x2(t[4 + odd], t[6 + odd], 0x44);
    const Vec high47 = _mm512_shuffle_f64x2(t[4 + odd], t[6 + odd], 0xEE);
    v[odd] = _mm512_shuffle_f64x2(low03, low47, 0x88);
    v[2 + odd] = _mm512_shuffle_f64x2(low03, low47, 0xDD);
    v[4 + odd] = _mm512_shuffle_f64x2(high03, high47, 0x88);
    v[6 + odd] = _mm512_shuffle_f64x2(high03, high47, 0xDD);
  }
}

#include "line_kernels_body.inc"

}  // namespace

Kernels avx512_kernels() {
  return Kernels{kBatch,       &spectral,           &window,           &window_sweep,
                 &window_down, &window_down_across, &forward_transform};
}

}  // namespace solvane::line_kernels
