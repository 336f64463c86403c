// The effect suites: function tables acquired through the basic suite. Tables whose size the
// host's layout gives are declared whole, the functions the module does not call as unused slots;
// the others end with the last function the module calls.
#pragma once

#include "pf_effect.h"

// "PF ANSI Suite": the host's C library.
#define kPFANSISuite "PF ANSI Suite"
enum { kPFANSISuiteVersion1 = 1 };
struct PF_ANSICallbacksSuite1 {
  PF_UnusedSlot reserved_0[15];
  A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
  PF_UnusedSlot reserved_128[3];
};
SOLVANE_HOST_SUITE(PF_ANSICallbacksSuite1, kPFANSISuite, kPFANSISuiteVersion1);

// "PF Param Utils Suite": redraws a parameter with a changed definition.
#define kPFParamUtilsSuite "PF Param Utils Suite"
enum { kPFParamUtilsSuiteVersion3 = 3 };
struct PF_ParamUtilsSuite3 {
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index,
                             const PF_ParamDef* def);
};
SOLVANE_HOST_SUITE(PF_ParamUtilsSuite3, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3);

// The iteration suites: run a pixel function over an area, possibly on several threads.
typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel* in,
                                       PF_Pixel* out);
typedef PF_Err (*PF_IteratePixel16Func)(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                                        PF_Pixel16* out);
typedef PF_Err (*PF_IteratePixelFloatFunc)(void* refcon, A_long x, A_long y, PF_PixelFloat* in,
                                           PF_PixelFloat* out);

#define kPFIterate8Suite "PF Iterate8 Suite"
enum { kPFIterate8SuiteVersion1 = 1 };
struct PF_Iterate8Suite1 {
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
};
SOLVANE_HOST_SUITE(PF_Iterate8Suite1, kPFIterate8Suite, kPFIterate8SuiteVersion1);

#define kPFIterate16Suite "PF iterate16 Suite"
enum { kPFIterate16SuiteVersion1 = 1 };
struct PF_iterate16Suite1 {
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
};
SOLVANE_HOST_SUITE(PF_iterate16Suite1, kPFIterate16Suite, kPFIterate16SuiteVersion1);

#define kPFIterateFloatSuite "PF iterateFloat Suite"
enum { kPFIterateFloatSuiteVersion1 = 1 };
struct PF_iterateFloatSuite1 {
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst);
};
SOLVANE_HOST_SUITE(PF_iterateFloatSuite1, kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1);

// "PF ColorParamSuite": a colour parameter at the project's full precision.
#define kPFColorParamSuite "PF ColorParamSuite"
enum { kPFColorParamSuiteVersion1 = 1 };
struct PF_ColorParamSuite1 {
  PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* color,
                                                 PF_PixelFloat* fp_color);
};
SOLVANE_HOST_SUITE(PF_ColorParamSuite1, kPFColorParamSuite, kPFColorParamSuiteVersion1);

// "PF Handle Suite": relocatable memory blocks.
#define kPFHandleSuite "PF Handle Suite"
enum { kPFHandleSuiteVersion1 = 2 };
struct PF_HandleSuite1 {
  PF_Handle (*host_new_handle)(A_u_longlong size);  // null when the block cannot be had
  void* (*host_lock_handle)(PF_Handle handle);
  void (*host_unlock_handle)(PF_Handle handle);
  void (*host_dispose_handle)(PF_Handle handle);
  PF_UnusedSlot reserved_32[2];
};
SOLVANE_HOST_SUITE(PF_HandleSuite1, kPFHandleSuite, kPFHandleSuiteVersion1);

SOLVANE_HOST_RECORD(PF_ANSICallbacksSuite1, 152, 8);
SOLVANE_HOST_SLOT(PF_ANSICallbacksSuite1, sprintf, 15);
SOLVANE_HOST_SLOT(PF_ParamUtilsSuite3, PF_UpdateParamUI, 0);
SOLVANE_HOST_SLOT(PF_Iterate8Suite1, iterate, 0);
SOLVANE_HOST_SLOT(PF_iterate16Suite1, iterate, 0);
SOLVANE_HOST_SLOT(PF_iterateFloatSuite1, iterate, 0);
SOLVANE_HOST_SLOT(PF_ColorParamSuite1, PF_GetFloatingPointColorFromColorDef, 0);
SOLVANE_HOST_RECORD(PF_HandleSuite1, 48, 8);
SOLVANE_HOST_SLOT(PF_HandleSuite1, host_new_handle, 0);
SOLVANE_HOST_SLOT(PF_HandleSuite1, host_lock_handle, 1);
SOLVANE_HOST_SLOT(PF_HandleSuite1, host_unlock_handle, 2);
SOLVANE_HOST_SLOT(PF_HandleSuite1, host_dispose_handle, 3);

SOLVANE_HOST_VALUE(kPFANSISuiteVersion1, 1);
SOLVANE_HOST_VALUE(kPFParamUtilsSuiteVersion3, 3);
SOLVANE_HOST_VALUE(kPFIterate8SuiteVersion1, 1);
SOLVANE_HOST_VALUE(kPFIterate16SuiteVersion1, 1);
SOLVANE_HOST_VALUE(kPFIterateFloatSuiteVersion1, 1);
SOLVANE_HOST_VALUE(kPFColorParamSuiteVersion1, 1);
SOLVANE_HOST_VALUE(kPFHandleSuiteVersion1, 2);
