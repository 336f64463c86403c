#include "vector_isa.h"

#include <opencv2/core/utility.hpp>

namespace solvane {

// The library's checks read the processor's feature flags and the register state the operating
// system saves (XGETBV), so a processor whose system leaves AVX-512 off counts as without it.
bool runs_here(VectorIsa isa) {
  switch (isa) {
    case VectorIsa::sse2:
      return true;
    case VectorIsa::avx2:
      return cv::checkHardwareSupport(CV_CPU_AVX2) && cv::checkHardwareSupport(CV_CPU_FMA3);
    case VectorIsa::avx512:
      return cv::checkHardwareSupport(CV_CPU_AVX_512F);
  }
  return false;
}

VectorIsa widest_vector_isa() {
  if (runs_here(VectorIsa::avx512)) return VectorIsa::avx512;
  if (runs_here(VectorIsa::avx2)) return VectorIsa::avx2;
  return VectorIsa::sse2;
}

const char* isa_name(VectorIsa isa) {
  switch (isa) {
    case VectorIsa::sse2:
      return "SSE2";
    case VectorIsa::avx2:
      return "AVX2";
    case VectorIsa::avx512:
      return "AVX-512";
  }
  return "?";
}

}  // namespace solvane
