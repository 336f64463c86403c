// Parameter definitions: the record a module registers and checks out, and its union of types.
#pragma once

#include "pf_world.h"

typedef A_long PF_ParamIndex;
typedef A_long PF_ParamValue;

typedef A_long PF_ParamType;
// The host's type numbers are not consecutive, so each is pinned by a value check at the foot.
enum {
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POPUP = 7,
  PF_Param_FLOAT_SLIDER = 10,
};

typedef A_long PF_ParamFlags;
enum {
  // Same bit as PF_PUI_DISABLED, but it is set in PF_ParamDef::flags at byte 48, not in ui_flags
  // at byte 4.
  PF_ParamFlag_START_COLLAPSED = 0x20,
};

typedef A_long PF_ParamUIFlags;
enum {
  PF_PUI_DISABLED = 0x20,
};

enum {
  // Each array built from these lengths takes one more byte for the terminating zero, 32 in all.
  PF_MAX_EFFECT_PARAM_NAME_LEN = 31,
  PF_MAX_PARAM_VALUE_LEN = 31,
  PF_MAX_PARAM_DESCRIPTION_LEN = 31,
};

// Every value-carrying member of the union starts with its 32-bit value, but for the float
// slider's 64-bit one.
struct PF_SliderDef {
  PF_ParamValue value;
  A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  PF_ParamValue valid_min;
  PF_ParamValue valid_max;
  PF_ParamValue slider_min;
  PF_ParamValue slider_max;
  PF_ParamValue dephault;
};

typedef A_u_long PF_FSliderFlags;

struct PF_FloatSliderDef {
  // PF_FpLong is 8 bytes, so this record and the union holding it are 8-aligned, unlike the
  // 4-aligned PF_SliderDef.
  PF_FpLong value;
  PF_FpLong phase;
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  // The limits and the default are 4-byte PF_FpShort, narrower than value and phase.
  PF_FpShort valid_min;
  PF_FpShort valid_max;
  PF_FpShort slider_min;
  PF_FpShort slider_max;
  PF_FpShort dephault;
  A_short precision;
  A_short display_flags;
  PF_FSliderFlags fs_flags;
  PF_FpShort curve_tolerance;
  PF_Boolean useExponent;
  // Three bytes after the one-byte useExponent bring exponent to byte 84 and the record to 88.
  A_char reserved_81[3];
  PF_FpShort exponent;
};

struct PF_PopupDef {
  // With namesptr "Red|Green|Blue", num_choices is 3 and a value of 2 selects Green.
  PF_ParamValue value;
  A_short num_choices;
  A_short dephault;
  union {
    const A_char* namesptr;  // choices separated by '|', numbered from 1
  } u;
};

struct PF_CheckBoxDef {
  PF_ParamValue value;
  PF_Boolean dephault;
  // reserved and reserved1 fill bytes 5 to 7 so nameptr starts 8-aligned at byte 8.
  A_char reserved;
  A_short reserved1;
  union {
    const A_char* nameptr;  // the label beside the box
  } u;
};

struct PF_ColorDef {
  // PF_Pixel is 4 bytes with alignment 1, so the pair is 8 bytes and 1-aligned.
  PF_Pixel value;
  PF_Pixel dephault;
};

// One definition, read according to param_type; the other five members are at most 88 bytes, so ld
// sets the 120-byte size.
union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FloatSliderDef fs_d;
  PF_PopupDef pd;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
};

struct PF_ParamDef {
  union {
    A_long id;
  } uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
  PF_ParamFlags flags;
  // Pads 52 up to 56 so u, which needs 8-byte alignment, lands where the host expects it.
  A_char reserved_52[4];
  // 120 bytes from 56 end the record at 176, the size of every PF_ParamDef that checkout_param
  // fills and add_param takes.
  PF_ParamDefUnion u;
};
typedef PF_ParamDef* PF_ParamDefPtr;

// Reserved bytes are not checked one by one; a change in them moves a later pinned member or the
// record size and stops the build.
SOLVANE_HOST_RECORD(PF_ParamDef, 176, 8);
SOLVANE_HOST_MEMBER(PF_ParamDef, uu.id, 0, 4);
SOLVANE_HOST_MEMBER(PF_ParamDef, ui_flags, 4, 4);
SOLVANE_HOST_MEMBER(PF_ParamDef, ui_width, 8, 2);
SOLVANE_HOST_MEMBER(PF_ParamDef, ui_height, 10, 2);
SOLVANE_HOST_MEMBER(PF_ParamDef, param_type, 12, 4);
SOLVANE_HOST_MEMBER(PF_ParamDef, name, 16, 32);
SOLVANE_HOST_MEMBER(PF_ParamDef, flags, 48, 4);
SOLVANE_HOST_MEMBER(PF_ParamDef, u, 56, 120);

SOLVANE_HOST_RECORD(PF_ParamDefUnion, 120, 8);

SOLVANE_HOST_RECORD(PF_SliderDef, 88, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, value, 0, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, value_str, 4, 32);
SOLVANE_HOST_MEMBER(PF_SliderDef, value_desc, 36, 32);
SOLVANE_HOST_MEMBER(PF_SliderDef, valid_min, 68, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, valid_max, 72, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, slider_min, 76, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, slider_max, 80, 4);
SOLVANE_HOST_MEMBER(PF_SliderDef, dephault, 84, 4);

SOLVANE_HOST_RECORD(PF_FloatSliderDef, 88, 8);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, value, 0, 8);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, phase, 8, 8);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, value_desc, 16, 32);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, valid_min, 48, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, valid_max, 52, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, slider_min, 56, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, slider_max, 60, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, dephault, 64, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, precision, 68, 2);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, display_flags, 70, 2);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, fs_flags, 72, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, curve_tolerance, 76, 4);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, useExponent, 80, 1);
SOLVANE_HOST_MEMBER(PF_FloatSliderDef, exponent, 84, 4);

SOLVANE_HOST_RECORD(PF_PopupDef, 16, 8);
SOLVANE_HOST_MEMBER(PF_PopupDef, value, 0, 4);
SOLVANE_HOST_MEMBER(PF_PopupDef, num_choices, 4, 2);
SOLVANE_HOST_MEMBER(PF_PopupDef, dephault, 6, 2);
SOLVANE_HOST_MEMBER(PF_PopupDef, u.namesptr, 8, 8);

SOLVANE_HOST_RECORD(PF_CheckBoxDef, 16, 8);
SOLVANE_HOST_MEMBER(PF_CheckBoxDef, value, 0, 4);
SOLVANE_HOST_MEMBER(PF_CheckBoxDef, dephault, 4, 1);
SOLVANE_HOST_MEMBER(PF_CheckBoxDef, reserved, 5, 1);
SOLVANE_HOST_MEMBER(PF_CheckBoxDef, reserved1, 6, 2);
SOLVANE_HOST_MEMBER(PF_CheckBoxDef, u.nameptr, 8, 8);

SOLVANE_HOST_RECORD(PF_ColorDef, 8, 1);
SOLVANE_HOST_MEMBER(PF_ColorDef, value, 0, 4);
SOLVANE_HOST_MEMBER(PF_ColorDef, dephault, 4, 4);

SOLVANE_HOST_VALUE(PF_Param_LAYER, 0);
SOLVANE_HOST_VALUE(PF_Param_SLIDER, 1);
SOLVANE_HOST_VALUE(PF_Param_CHECKBOX, 4);
SOLVANE_HOST_VALUE(PF_Param_COLOR, 5);
SOLVANE_HOST_VALUE(PF_Param_POPUP, 7);
SOLVANE_HOST_VALUE(PF_Param_FLOAT_SLIDER, 10);
SOLVANE_HOST_VALUE(PF_ParamFlag_START_COLLAPSED, 32);
SOLVANE_HOST_VALUE(PF_PUI_DISABLED, 32);
SOLVANE_HOST_VALUE(PF_MAX_EFFECT_PARAM_NAME_LEN, 31);
SOLVANE_HOST_VALUE(PF_MAX_PARAM_VALUE_LEN, 31);
SOLVANE_HOST_VALUE(PF_MAX_PARAM_DESCRIPTION_LEN, 31);
