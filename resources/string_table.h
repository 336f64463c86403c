// The texts Solvane gives the host: effect name, description, parameter names and choice lists.
//
// One static, read-only table indexed by StrId. The texts live as long as the library, so their
// addresses may be handed to the host and kept there (popup choice lists, checkbox labels). The
// table is in this header so that the parameter table can check its choice lists when it compiles.
#pragma once

#include "pf_types.h"
#include "pipl.h"

namespace solvane {

enum StrId : A_u_long {
  STR_NONE = 0,
  STR_NAME,
  STR_DESCRIPTION,
  STR_INVERT,
  STR_IN_OUT,
  STR_IN_OUT_CHOICES,
  STR_INSIDE_THRESHOLD,
  STR_OUTSIDE_THRESHOLD,
  STR_RENDER_MODE,
  STR_RENDER_MODE_CHOICES,
  STR_USE_BG_COLOR,
  STR_GRADATION_COLOR,
  STR_BG_COLOR,
  STR_INTERPOLATION_MODE,
  STR_INTERPOLATION_MODE_CHOICES,
  STR_POWER,
  STR_BLUR_MODE,
  STR_BLUR_MODE_CHOICES,
  STR_BLUR_SIZE,
  STR_ERR_LOADING_SUITE,
  STR_ERR_RELEASING_SUITE,
  STR_ALL_DEPENDENCIES,
  STR_MISSING_DEPENDENCIES,
  STR_COUNT
};

// Whether two NUL-terminated texts are equal, at compile time.
constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

namespace detail {

constexpr int kMaxStringLength = 256;

// One entry: its position and a fixed text field. The stored index documents the entry; lookup
// goes by position only.
struct TableString {
  A_u_long index;
  A_char text[kMaxStringLength];
};

inline constexpr TableString kStrings[] = {
    {STR_NONE, ""},
    {STR_NAME, "Solvane"},
    {STR_DESCRIPTION, "Generate color gradation using distance transform."},
    {STR_INVERT, "Invert"},
    {STR_IN_OUT, "In/Out"},
    {STR_IN_OUT_CHOICES, "Inside|Outside|Both"},
    {STR_INSIDE_THRESHOLD, "Inside Threshold"},
    {STR_OUTSIDE_THRESHOLD, "Outside Threshold"},
    {STR_RENDER_MODE, "Render Mode"},
    {STR_RENDER_MODE_CHOICES, "RGB|Layer"},
    {STR_USE_BG_COLOR, "Use Background Color"},
    {STR_GRADATION_COLOR, "Gradation Color"},
    // The trailing blank is part of the name the host shows and stores.
    {STR_BG_COLOR, "BG Color "},
    {STR_INTERPOLATION_MODE, "Interpolation Mode"},
    {STR_INTERPOLATION_MODE_CHOICES, "Constant|Linear|Sphere|Power"},
    {STR_POWER, "Power"},
    {STR_BLUR_MODE, "Blur Mode"},
    {STR_BLUR_MODE_CHOICES, "No Blur|Blur No Scale|Blur"},
    {STR_BLUR_SIZE, "Blur Size"},
    // Not read by Solvane: part of the plug-in's published string table.
    {STR_ERR_LOADING_SUITE, "Error loading suite."},
    // Not read by Solvane: part of the plug-in's published string table.
    {STR_ERR_RELEASING_SUITE, "Error releasing suite."},
    // Not read by Solvane: part of the plug-in's published string table.
    {STR_ALL_DEPENDENCIES, "All Dependencies requested."},
    // Not read by Solvane: part of the plug-in's published string table.
    {STR_MISSING_DEPENDENCIES, "Missing Dependencies requested."},
};

constexpr bool entries_in_position_order() {
  for (A_u_long i = 0; i < STR_COUNT; ++i) {
    if (kStrings[i].index != i) return false;
  }
  return true;
}

static_assert(sizeof kStrings / sizeof kStrings[0] == STR_COUNT, "one entry per StrId");
static_assert(entries_in_position_order(), "each entry sits at the position of its StrId");
// The host lists the effect under the PiPL's name before loading it; About and the registration
// must use the same one.
static_assert(same_text(kStrings[STR_NAME].text, SOLVANE_PIPL_NAME), "one name for the effect");

}  // namespace detail

// The NUL-terminated text of entry id, found by position.
constexpr const A_char* get_string(StrId id) {
  return detail::kStrings[id].text;
}

}  // namespace solvane
