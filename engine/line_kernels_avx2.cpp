// The spectral line filter's kernels for AVX2 with FMA: four doubles a vector, a batch of eight
// lines. Compiled with -mavx2 -mfma; called only where runs_here(VectorIsa::avx2).
#include <immintrin.h>

#include "line_kernels.h"

namespace solvane::line_kernels {
namespace {

using Vec = __m256d;
constexpr int kLanes = 4;

Vec load(const double* p) {
  return _mm256_loadu_pd(p);
}
void store(double* p, Vec v) {
  _mm256_storeu_pd(p, v);
}
Vec load_floats(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
void store_floats(float* p, Vec v) {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}
Vec splat(double x) {
  return _mm256_set1_pd(x);
}
Vec add(Vec a, Vec b) {
  return _mm256_add_pd(a, b);
}
Vec sub(Vec a, Vec b) {
  return _mm256_sub_pd(a, b);
}
Vec mul(Vec a, Vec b) {
  return _mm256_mul_pd(a, b);
}
Vec mul_add(Vec a, Vec b, Vec c) {
  return _mm256_fmadd_pd(a, b, c);
}
Vec mul_sub(Vec a, Vec b, Vec c) {
  return _mm256_fmsub_pd(a, b, c);
}
Vec neg_mul_add(Vec a, Vec b, Vec c) {
  return _mm256_fnmadd_pd(a, b, c);
}
// Pairs within each half, then the halves.
void transpose(Vec* v) {
  const Vec t0 = _mm256_unpacklo_pd(v[0], v[1]);
  const Vec t1 = _mm256_unpackhi_pd(v[0], v[1]);
  const Vec t2 = _mm256_unpacklo_pd(v[2], v[3]);
  const Vec t3 = _mm256_unpackhi_pd(v[2], v[3]);
  v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

#include "line_kernels_body.inc"

}  // namespace

Kernels avx2_kernels() {
  return Kernels{kBatch,       &spectral,           &window,           &window_sweep,
                 &window_down, &window_down_across, &forward_transform};
}

}  // namespace solvane::line_kernels
