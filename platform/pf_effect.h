// The effect protocol: commands, capability flags, the per-call records and their callbacks, and
// the entry function.
#pragma once

#include "pf_params.h"
#include "sp_basic_suite.h"

// Command selectors.
typedef A_long PF_Cmd;
// The host's numbers have gaps (no 2, nothing from 5 to 10), so each selector is pinned by its own
// value check at the foot.
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_RENDER = 11,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
};

// Capability flags written at global setup.
typedef A_long PF_OutFlags;
// Single bits to be ORed together into out_flags; DEEP_COLOR_AWARE with SEND_UPDATE_PARAMS_UI
// gives 0x6000000.
enum {
  PF_OutFlag_NONE = 0,
  PF_OutFlag_USE_OUTPUT_EXTENT = 0x40,
  PF_OutFlag_DEEP_COLOR_AWARE = 0x2000000,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x4000000,
};
typedef A_long PF_OutFlags2;
// These bits go in out_flags2 at byte 400, not in out_flags at byte 96.
enum {
  PF_OutFlag2_NONE = 0,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000,
};

enum {
  // return_msg holds this many characters plus the terminating zero, 256 bytes in all.
  PF_MAX_EFFECT_MSG_LEN = 255,
};

// Host callbacks reached through in_data.
struct PF_InteractCallbacks {
  // Its what_time, time_step and time_scale take the matching fields of PF_InData; a definition
  // checked out this way is handed back through checkin_param.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                           A_long time_step, A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
  // Three functions plus 19 slots make 22 pointers, the 176 bytes the record check asserts and the
  // offset where PF_InData::utils begins.
  PF_UnusedSlot reserved_24[19];
};

struct PF_ANSICallbacks {
  // Sixteen slots put strcpy at byte 128; 3 more after it make 20 slots, 160 bytes.
  PF_UnusedSlot reserved_0[16];
  A_char* (*strcpy)(A_char* dst, const A_char* src);
  PF_UnusedSlot reserved_136[3];
};

struct PF_UtilCallbacks {
  // 208 bytes lead up to ansi and 184 follow it: 208 + 160 + 184 = 552, the asserted size.
  A_char reserved_0[208];
  PF_ANSICallbacks ansi;
  A_char reserved_368[184];
};

// The host's per-call input record.
struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  A_char reserved_192[32];
  // current_time and time_step are counted in units of time_scale and go together into
  // checkout_param.
  A_long current_time;
  A_long time_step;
  A_char reserved_232[8];
  A_u_long time_scale;
  A_char reserved_244[8];
  A_long width;
  A_long height;
  A_char reserved_260[24];
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  A_char reserved_300[84];
  // The basic suite through which the function tables of the suite headers are acquired.
  SPBasicSuite* pica_basicP;
  A_char reserved_392[16];
};

// The plug-in's per-call output record. Aligned to 8 as the host's is: the host keeps 8-byte
// members among the bytes the module leaves alone.
struct alignas(8) PF_OutData {
  A_u_long my_version;
  A_char reserved_4[44];
  A_long num_params;
  A_char reserved_52[44];
  PF_OutFlags out_flags;
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_char reserved_356[44];
  PF_OutFlags2 out_flags2;
  // Closes the record at 408, a multiple of the alignas(8), so no tail padding is added and the
  // size check holds.
  A_char reserved_404[4];
};

// The one function the module exports.
typedef PF_Err (*PF_EntryPoint)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                PF_ParamDef* params[], PF_LayerDef* output, void* extra);

// Only members the module touches are pinned; the reserved arrays are held by the record size and
// by the offsets of the members after them.
SOLVANE_HOST_RECORD(PF_InData, 408, 8);
SOLVANE_HOST_MEMBER(PF_InData, inter, 0, 176);
SOLVANE_HOST_MEMBER(PF_InData, utils, 176, 8);
SOLVANE_HOST_MEMBER(PF_InData, effect_ref, 184, 8);
SOLVANE_HOST_MEMBER(PF_InData, current_time, 224, 4);
SOLVANE_HOST_MEMBER(PF_InData, time_step, 228, 4);
SOLVANE_HOST_MEMBER(PF_InData, time_scale, 240, 4);
SOLVANE_HOST_MEMBER(PF_InData, width, 252, 4);
SOLVANE_HOST_MEMBER(PF_InData, height, 256, 4);
SOLVANE_HOST_MEMBER(PF_InData, downsample_x, 284, 8);
SOLVANE_HOST_MEMBER(PF_InData, downsample_y, 292, 8);
SOLVANE_HOST_MEMBER(PF_InData, pica_basicP, 384, 8);

SOLVANE_HOST_RECORD(PF_InteractCallbacks, 176, 8);
SOLVANE_HOST_SLOT(PF_InteractCallbacks, checkout_param, 0);
SOLVANE_HOST_SLOT(PF_InteractCallbacks, checkin_param, 1);
SOLVANE_HOST_SLOT(PF_InteractCallbacks, add_param, 2);

SOLVANE_HOST_RECORD(PF_UtilCallbacks, 552, 8);
SOLVANE_HOST_MEMBER(PF_UtilCallbacks, ansi, 208, 160);

SOLVANE_HOST_RECORD(PF_ANSICallbacks, 160, 8);
SOLVANE_HOST_SLOT(PF_ANSICallbacks, strcpy, 16);

SOLVANE_HOST_RECORD(PF_OutData, 408, 8);
SOLVANE_HOST_MEMBER(PF_OutData, my_version, 0, 4);
SOLVANE_HOST_MEMBER(PF_OutData, num_params, 48, 4);
SOLVANE_HOST_MEMBER(PF_OutData, out_flags, 96, 4);
SOLVANE_HOST_MEMBER(PF_OutData, return_msg, 100, 256);
SOLVANE_HOST_MEMBER(PF_OutData, out_flags2, 400, 4);

SOLVANE_HOST_VALUE(PF_Cmd_ABOUT, 0);
SOLVANE_HOST_VALUE(PF_Cmd_GLOBAL_SETUP, 1);
SOLVANE_HOST_VALUE(PF_Cmd_GLOBAL_SETDOWN, 3);
SOLVANE_HOST_VALUE(PF_Cmd_PARAMS_SETUP, 4);
SOLVANE_HOST_VALUE(PF_Cmd_RENDER, 11);
SOLVANE_HOST_VALUE(PF_Cmd_UPDATE_PARAMS_UI, 14);
SOLVANE_HOST_VALUE(PF_Cmd_SMART_PRE_RENDER, 23);
SOLVANE_HOST_VALUE(PF_Cmd_SMART_RENDER, 24);
SOLVANE_HOST_VALUE(PF_OutFlag_USE_OUTPUT_EXTENT, 64);
SOLVANE_HOST_VALUE(PF_OutFlag_DEEP_COLOR_AWARE, 33554432);
SOLVANE_HOST_VALUE(PF_OutFlag_SEND_UPDATE_PARAMS_UI, 67108864);
SOLVANE_HOST_VALUE(PF_OutFlag2_SUPPORTS_SMART_RENDER, 1024);
SOLVANE_HOST_VALUE(PF_OutFlag2_FLOAT_COLOR_AWARE, 4096);
SOLVANE_HOST_VALUE(PF_MAX_EFFECT_MSG_LEN, 255);
