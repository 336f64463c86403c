// The instruction sets the blurs' vector kernels are compiled for, and the choice among them at
// run time.
//
// The module must load and run on any x86-64 processor: its baseline is SSE2. The kernels built
// for AVX2 (with FMA) and AVX-512 are called only where the processor, and the operating system's
// saving of the wider registers, support them.
#pragma once

namespace solvane {

enum class VectorIsa { sse2, avx2, avx512 };

// Every instruction set, narrowest first.
constexpr VectorIsa kVectorIsas[] = {VectorIsa::sse2, VectorIsa::avx2, VectorIsa::avx512};

// Whether this processor runs the kernels built for isa.
bool runs_here(VectorIsa isa);

// The widest instruction set that runs here: what the blurs use.
VectorIsa widest_vector_isa();

// "SSE2", "AVX2" or "AVX-512".
const char* isa_name(VectorIsa isa);

}  // namespace solvane
