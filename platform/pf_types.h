// Basic host types: integer and float widths, error codes and opaque references.
//
// This folder declares the host's binary interface for effect modules: written from the host's
// published layout for 64-bit Windows and checked member by member at compile time
// (host_layout.h). The names are the host's, so that the adapter reads like any other effect.
// Members the module neither reads nor writes keep their place as reserved bytes, named by the
// offset at which they start. Declarations only.
#pragma once

#include <cstdint>

#include "host_layout.h"

// Integer and float widths as the host names them.
typedef char A_char;
typedef std::uint8_t A_u_char;
typedef std::int16_t A_short;
typedef std::uint16_t A_u_short;
typedef std::int32_t A_long;
typedef std::uint32_t A_u_long;
typedef std::uint64_t A_u_longlong;
typedef float A_FpShort;
typedef double A_FpLong;
typedef A_long A_Err;

typedef A_FpShort PF_FpShort;
typedef A_FpLong PF_FpLong;
typedef char PF_Boolean;

// Error codes. Host codes pass through the plug-in unchanged; these are the ones it produces.
typedef A_long PF_Err;
enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_BAD_CALLBACK_PARAM = 516,
};

// An opaque, relocatable host memory block.
typedef struct PF_HandleBlock* PF_Handle;

// The host's reference to one effect instance; only ever passed back to the host.
typedef struct PF_ProgressInfo* PF_ProgPtr;

// A slot of a host function table that the module neither calls nor needs served.
typedef void (*PF_UnusedSlot)(void);

SOLVANE_HOST_VALUE(PF_Err_NONE, 0);
SOLVANE_HOST_VALUE(PF_Err_OUT_OF_MEMORY, 4);
SOLVANE_HOST_VALUE(PF_Err_INTERNAL_STRUCT_DAMAGED, 512);
SOLVANE_HOST_VALUE(PF_Err_BAD_CALLBACK_PARAM, 516);
