// The project-side suites: registration, the effect's layer and its time, effect handles.
#pragma once

#include "pf_effect.h"

// Untyped context pointer handed to AEGP_RegisterWithAEGP as its first argument.
typedef void* AEGP_GlobalRefcon;
typedef A_long AEGP_PluginID;
// Pointers to distinct incomplete structs: a layer handle and an effect handle can be held and
// passed but not read through, and the compiler rejects one where the other is expected.
typedef struct AEGP_LayerOpaque* AEGP_LayerH;
typedef struct AEGP_EffectRefOpaque* AEGP_EffectRefH;

typedef A_long AEGP_LTimeMode;
// Layer time is the one mode declared, and it is what AEGP_GetLayerCurrentTime takes as time_mode.
enum { AEGP_LTimeMode_LayerTime = 0 };

// A time as the fraction value/scale, so value 48 at scale 24 gives 2.
struct A_Time {
  A_long value;
  A_u_long scale;
};

// "AEGP Utility Suite": registration, which hands out the plug-in id.
#define kAEGPUtilitySuite "AEGP Utility Suite"
// The value is 7, not the 3 of the struct's name; the check at the foot holds it at 7.
enum { kAEGPUtilitySuiteVersion3 = 7 };
struct AEGP_UtilitySuite3 {
  // Seven 8-byte slots put AEGP_RegisterWithAEGP at byte 56, slot 7; the 17 after it fill the
  // table to 25 slots, the 200 bytes its record check demands.
  PF_UnusedSlot reserved_0[7];
  A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                 AEGP_PluginID* plugin_id);
  PF_UnusedSlot reserved_64[17];
};
SOLVANE_HOST_SUITE(AEGP_UtilitySuite3, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3);

// "AEGP PF Interface Suite": from an effect instance to its layer and its effect handle.
#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
enum { kAEGPPFInterfaceSuiteVersion1 = 1 };
struct AEGP_PFInterfaceSuite1 {
  A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layer);
  // Takes the id that AEGP_RegisterWithAEGP writes, so registration has to come first; the handle
  // it returns is the type AEGP_DisposeEffect takes.
  A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref,
                                      AEGP_EffectRefH* effect);
};
SOLVANE_HOST_SUITE(AEGP_PFInterfaceSuite1, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);

// "AEGP Layer Suite".
#define kAEGPLayerSuite "AEGP Layer Suite"
enum { kAEGPLayerSuiteVersion5 = 11 };
struct AEGP_LayerSuite5 {
  // Fourteen slots place AEGP_GetLayerCurrentTime at byte 112; with the 31 after it the table is
  // 46 slots, 368 bytes.
  PF_UnusedSlot reserved_0[14];
  A_Err (*AEGP_GetLayerCurrentTime)(AEGP_LayerH layer, AEGP_LTimeMode time_mode, A_Time* time);
  PF_UnusedSlot reserved_120[31];
};
SOLVANE_HOST_SUITE(AEGP_LayerSuite5, kAEGPLayerSuite, kAEGPLayerSuiteVersion5);

// "AEGP Effect Suite".
#define kAEGPEffectSuite "AEGP Effect Suite"
enum { kAEGPEffectSuiteVersion3 = 3 };
struct AEGP_EffectSuite3 {
  // Eight slots place AEGP_DisposeEffect at byte 64, and 8 more end the table at 17 slots, 136
  // bytes.
  PF_UnusedSlot reserved_0[8];
  A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
  PF_UnusedSlot reserved_72[8];
};
SOLVANE_HOST_SUITE(AEGP_EffectSuite3, kAEGPEffectSuite, kAEGPEffectSuiteVersion3);

SOLVANE_HOST_RECORD(A_Time, 8, 4);
SOLVANE_HOST_MEMBER(A_Time, value, 0, 4);
SOLVANE_HOST_MEMBER(A_Time, scale, 4, 4);

SOLVANE_HOST_RECORD(AEGP_UtilitySuite3, 200, 8);
SOLVANE_HOST_SLOT(AEGP_UtilitySuite3, AEGP_RegisterWithAEGP, 7);
SOLVANE_HOST_SLOT(AEGP_PFInterfaceSuite1, AEGP_GetEffectLayer, 0);
SOLVANE_HOST_SLOT(AEGP_PFInterfaceSuite1, AEGP_GetNewEffectForEffect, 1);
SOLVANE_HOST_RECORD(AEGP_LayerSuite5, 368, 8);
SOLVANE_HOST_SLOT(AEGP_LayerSuite5, AEGP_GetLayerCurrentTime, 14);
SOLVANE_HOST_RECORD(AEGP_EffectSuite3, 136, 8);
SOLVANE_HOST_SLOT(AEGP_EffectSuite3, AEGP_DisposeEffect, 8);

SOLVANE_HOST_VALUE(kAEGPUtilitySuiteVersion3, 7);
SOLVANE_HOST_VALUE(kAEGPPFInterfaceSuiteVersion1, 1);
SOLVANE_HOST_VALUE(kAEGPLayerSuiteVersion5, 11);
SOLVANE_HOST_VALUE(kAEGPEffectSuiteVersion3, 3);
SOLVANE_HOST_VALUE(AEGP_LTimeMode_LayerTime, 0);
