// Rectangles, pixels and the host's image record.
#pragma once

#include "pf_types.h"

// A rectangle: left and top inclusive, right and bottom exclusive.
struct PF_LRect {
  A_long left;
  A_long top;
  A_long right;
  A_long bottom;
};
typedef PF_LRect PF_Rect;

// A ratio num / den: the downsample factors of a preview render, a pixel aspect ratio.
struct PF_RationalScale {
  A_long num;
  A_u_long den;
};

// Pixels: four channels in memory order alpha, red, green, blue.
struct PF_Pixel {  // full scale 255
  A_u_char alpha;
  A_u_char red;
  A_u_char green;
  A_u_char blue;
};
typedef PF_Pixel PF_Pixel8;

struct PF_Pixel16 {  // full scale 32768, not 65535
  A_u_short alpha;
  A_u_short red;
  A_u_short green;
  A_u_short blue;
};

struct PF_PixelFloat {  // full scale 1.0
  PF_FpShort alpha;
  PF_FpShort red;
  PF_FpShort green;
  PF_FpShort blue;
};
typedef PF_PixelFloat PF_Pixel32;

typedef A_long PF_WorldFlags;
enum {
  PF_WorldFlag_DEEP = 1 << 0,  // 16-bit pixels
  PF_WorldFlag_WRITEABLE = 1 << 1,
};

// The host's image. Rows start rowbytes apart, the top row at data.
struct PF_LayerDef {
  A_char reserved0[8];
  A_char reserved1[8];
  PF_WorldFlags world_flags;
  A_char reserved_20[4];
  void* data;
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_LRect extent_hint;  // the rectangle to render
  A_char reserved_60[4];
  void* platform_ref;
  A_long reserved_long1;
  A_char reserved_76[4];
  A_char reserved_long4[8];
  PF_RationalScale pix_aspect_ratio;
  A_char reserved_long2[8];
  A_long origin_x;  // where the image's top left corner sits in the layer
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault;
};
typedef PF_LayerDef PF_EffectWorld;

SOLVANE_HOST_RECORD(PF_LayerDef, 120, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved0, 0, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved1, 8, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, world_flags, 16, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, data, 24, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, rowbytes, 32, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, width, 36, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, height, 40, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, extent_hint, 44, 16);
SOLVANE_HOST_MEMBER(PF_LayerDef, platform_ref, 64, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved_long1, 72, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved_long4, 80, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, pix_aspect_ratio, 88, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved_long2, 96, 8);
SOLVANE_HOST_MEMBER(PF_LayerDef, origin_x, 104, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, origin_y, 108, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, reserved_long3, 112, 4);
SOLVANE_HOST_MEMBER(PF_LayerDef, dephault, 116, 4);

SOLVANE_HOST_RECORD(PF_LRect, 16, 4);
SOLVANE_HOST_MEMBER(PF_LRect, left, 0, 4);
SOLVANE_HOST_MEMBER(PF_LRect, top, 4, 4);
SOLVANE_HOST_MEMBER(PF_LRect, right, 8, 4);
SOLVANE_HOST_MEMBER(PF_LRect, bottom, 12, 4);

SOLVANE_HOST_RECORD(PF_RationalScale, 8, 4);
SOLVANE_HOST_MEMBER(PF_RationalScale, num, 0, 4);
SOLVANE_HOST_MEMBER(PF_RationalScale, den, 4, 4);

SOLVANE_HOST_RECORD(PF_Pixel, 4, 1);
SOLVANE_HOST_MEMBER(PF_Pixel, alpha, 0, 1);
SOLVANE_HOST_MEMBER(PF_Pixel, red, 1, 1);
SOLVANE_HOST_MEMBER(PF_Pixel, green, 2, 1);
SOLVANE_HOST_MEMBER(PF_Pixel, blue, 3, 1);

SOLVANE_HOST_RECORD(PF_Pixel16, 8, 2);
SOLVANE_HOST_MEMBER(PF_Pixel16, alpha, 0, 2);
SOLVANE_HOST_MEMBER(PF_Pixel16, red, 2, 2);
SOLVANE_HOST_MEMBER(PF_Pixel16, green, 4, 2);
SOLVANE_HOST_MEMBER(PF_Pixel16, blue, 6, 2);

SOLVANE_HOST_RECORD(PF_PixelFloat, 16, 4);
SOLVANE_HOST_MEMBER(PF_PixelFloat, alpha, 0, 4);
SOLVANE_HOST_MEMBER(PF_PixelFloat, red, 4, 4);
SOLVANE_HOST_MEMBER(PF_PixelFloat, green, 8, 4);
SOLVANE_HOST_MEMBER(PF_PixelFloat, blue, 12, 4);

SOLVANE_HOST_VALUE(PF_WorldFlag_DEEP, 1);
SOLVANE_HOST_VALUE(PF_WorldFlag_WRITEABLE, 2);
