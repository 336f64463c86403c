// The effect's parameters, each declared once, for every layer.
//
// One row per registered parameter drives the registration (PF_Cmd_PARAMS_SETUP) and the
// render-time reads into the render record in the adapter; the command's options, its `params`
// listing and --help; the fuzzer's choice of parameters; and the tests' parameter positions.
// Ids are what projects store values under: never change or reuse one.
//
// A new parameter is a row here (with its position in ParamIndex and kRenderReadOrder), its
// texts in resources/string_table.h, its field in the render record (engine/gradation.h) and
// the engine code that uses it.
#pragma once

#include "gradation.h"
#include "pf_effect.h"
#include "string_table.h"

namespace solvane {

// Positions in the host's parameter array. PARAM_INPUT is the layer the effect is applied to;
// the host supplies it, so it has no row.
enum ParamIndex : A_long {
  PARAM_INPUT = 0,
  PARAM_INVERT,
  PARAM_IN_OUT,
  PARAM_INSIDE_THRESHOLD,
  PARAM_OUTSIDE_THRESHOLD,
  PARAM_RENDER_MODE,
  PARAM_USE_BG_COLOR,
  PARAM_GRADATION_COLOR,
  PARAM_BG_COLOR,
  PARAM_INTERPOLATION_MODE,
  PARAM_POWER,
  PARAM_BLUR_MODE,
  PARAM_BLUR_SIZE,
  PARAM_COUNT
};

struct IntRange {
  A_long min;
  A_long max;
};

struct FloatRange {
  float min;
  float max;
};

// Where a parameter's value goes in the render record; only the member of the row's kind is set.
struct RecordField {
  A_long GradationInfo::*integer;       // sliders and popups, as delivered
  bool GradationInfo::*flag;            // checkboxes, any non-zero value is on
  float GradationInfo::*real;           // the float slider, narrowed to float
  PF_PixelFloat GradationInfo::*color;  // colours, through the host's float conversion
};

struct ParamRow {
  ParamIndex index;
  A_long id;
  StrId name;
  const char* option;  // the command line's spelling, "--in-out"
  const char* words;   // popups: the command line's choice words, "inside|outside|both"
  PF_ParamType type;
  PF_ParamFlags flags;
  A_long dephault;         // sliders, popups, checkboxes: default and initial value
  IntRange valid;          // sliders
  IntRange slider;         // sliders
  StrId choices;           // popups: the choice list; checkboxes: the label beside the box
  A_short num_choices;     // popups
  FloatRange float_valid;  // float slider
  FloatRange float_slider;
  float float_dephault;
  A_short precision;
  float curve_tolerance;
  PF_Pixel color;  // colours: default and initial value, alpha, red, green, blue
  RecordField field;
};

// What every row holds: its position, id, name, command-line spelling and kind.
constexpr ParamRow common_row(ParamIndex index, A_long id, StrId name, const char* option,
                              PF_ParamType type) {
  ParamRow row{};
  row.index = index;
  row.id = id;
  row.name = name;
  row.option = option;
  row.type = type;
  return row;
}

constexpr ParamRow checkbox_row(ParamIndex index, A_long id, StrId name, const char* option,
                                bool GradationInfo::*field) {
  ParamRow row = common_row(index, id, name, option, PF_Param_CHECKBOX);
  row.choices = name;  // the label repeats the name
  row.field.flag = field;
  return row;
}

// The number of entries of a "a|b|c" list: one more than its separators.
constexpr int count_choices(const char* list) {
  int count = 1;
  for (; *list != '\0'; ++list) count += *list == '|';
  return count;
}

// A popup offers as many choices as it has words.
constexpr ParamRow popup_row(ParamIndex index, A_long id, StrId name, const char* option,
                             StrId choices, const char* words, A_long dephault,
                             A_long GradationInfo::*field) {
  ParamRow row = common_row(index, id, name, option, PF_Param_POPUP);
  row.words = words;
  row.choices = choices;
  row.num_choices = static_cast<A_short>(count_choices(words));
  row.dephault = dephault;
  row.field.integer = field;
  return row;
}

constexpr ParamRow slider_row(ParamIndex index, A_long id, StrId name, const char* option,
                              IntRange valid, IntRange slider, A_long dephault, PF_ParamFlags flags,
                              A_long GradationInfo::*field) {
  ParamRow row = common_row(index, id, name, option, PF_Param_SLIDER);
  row.flags = flags;
  row.valid = valid;
  row.slider = slider;
  row.dephault = dephault;
  row.field.integer = field;
  return row;
}

constexpr ParamRow float_slider_row(ParamIndex index, A_long id, StrId name, const char* option,
                                    FloatRange valid, FloatRange slider, float dephault,
                                    A_short precision, float curve_tolerance, PF_ParamFlags flags,
                                    float GradationInfo::*field) {
  ParamRow row = common_row(index, id, name, option, PF_Param_FLOAT_SLIDER);
  row.flags = flags;
  row.float_valid = valid;
  row.float_slider = slider;
  row.float_dephault = dephault;
  row.precision = precision;
  row.curve_tolerance = curve_tolerance;
  row.field.real = field;
  return row;
}

constexpr ParamRow color_row(ParamIndex index, A_long id, StrId name, const char* option,
                             PF_Pixel color, PF_PixelFloat GradationInfo::*field) {
  ParamRow row = common_row(index, id, name, option, PF_Param_COLOR);
  row.color = color;
  row.field.color = field;
  return row;
}

// Registered in this order; the position in the host's array is the row's index.
inline constexpr ParamRow kParamRows[] = {
    checkbox_row(PARAM_INVERT, 1, STR_INVERT, "--invert", &GradationInfo::invert),
    // "Inside" by default: every reader of the value expects a choice from 1 to 3.
    popup_row(PARAM_IN_OUT, 2, STR_IN_OUT, "--in-out", STR_IN_OUT_CHOICES, "inside|outside|both",
              IN_OUT_INSIDE, &GradationInfo::in_out),
    slider_row(PARAM_INSIDE_THRESHOLD, 3, STR_INSIDE_THRESHOLD, "--inside-threshold", {0, 1000},
               {0, 512}, 128, 0, &GradationInfo::inside_threshold),
    slider_row(PARAM_OUTSIDE_THRESHOLD, 4, STR_OUTSIDE_THRESHOLD, "--outside-threshold", {0, 1000},
               {0, 512}, 128, 0, &GradationInfo::outside_threshold),
    popup_row(PARAM_RENDER_MODE, 5, STR_RENDER_MODE, "--render-mode", STR_RENDER_MODE_CHOICES,
              "rgb|layer", RENDER_MODE_RGB, &GradationInfo::render_mode),
    checkbox_row(PARAM_USE_BG_COLOR, 6, STR_USE_BG_COLOR, "--use-bg-color",
                 &GradationInfo::use_bg_color),
    color_row(PARAM_GRADATION_COLOR, 7, STR_GRADATION_COLOR, "--gradation-color", {255, 255, 0, 0},
              &GradationInfo::gradation_color),
    color_row(PARAM_BG_COLOR, 8, STR_BG_COLOR, "--bg-color", {255, 0, 0, 0},
              &GradationInfo::bg_color),
    popup_row(PARAM_INTERPOLATION_MODE, 9, STR_INTERPOLATION_MODE, "--interpolation",
              STR_INTERPOLATION_MODE_CHOICES, "constant|linear|sphere|power", INTERP_LINEAR,
              &GradationInfo::interpolation),
    float_slider_row(PARAM_POWER, 10, STR_POWER, "--power", {0.01f, 5.0f}, {0.01f, 5.0f}, 1.0f, 2,
                     0.05f, PF_ParamFlag_START_COLLAPSED, &GradationInfo::power),
    // Only the three named choices are offered; the engine still smooths 4 and 5 if a host
    // delivers them.
    popup_row(PARAM_BLUR_MODE, 11, STR_BLUR_MODE, "--blur-mode", STR_BLUR_MODE_CHOICES,
              "none|box|gaussian", BLUR_NONE, &GradationInfo::blur_mode),
    slider_row(PARAM_BLUR_SIZE, 12, STR_BLUR_SIZE, "--blur-size", {0, kLargestBlurSize}, {0, 500},
               0, PF_ParamFlag_START_COLLAPSED, &GradationInfo::blur_size),
};

constexpr int kParamRowCount = sizeof kParamRows / sizeof kParamRows[0];

// The order in which a render reads the parameters into its record. It decides which reads a
// failed checkout skips, so it is part of the effect's behaviour towards the host.
inline constexpr ParamIndex kRenderReadOrder[] = {
    PARAM_IN_OUT,       PARAM_INSIDE_THRESHOLD, PARAM_OUTSIDE_THRESHOLD,
    PARAM_USE_BG_COLOR, PARAM_RENDER_MODE,      PARAM_GRADATION_COLOR,
    PARAM_BG_COLOR,     PARAM_INVERT,           PARAM_INTERPOLATION_MODE,
    PARAM_POWER,        PARAM_BLUR_MODE,        PARAM_BLUR_SIZE,
};

constexpr const ParamRow& param_row(ParamIndex index) {
  return kParamRows[index - 1];
}

constexpr bool field_matches_type(const ParamRow& row) {
  const RecordField& f = row.field;
  const int set =
      (f.integer != nullptr) + (f.flag != nullptr) + (f.real != nullptr) + (f.color != nullptr);
  if (set != 1) return false;
  switch (row.type) {
    case PF_Param_SLIDER:
    case PF_Param_POPUP:
      return f.integer != nullptr;
    case PF_Param_CHECKBOX:
      return f.flag != nullptr;
    case PF_Param_FLOAT_SLIDER:
      return f.real != nullptr;
    case PF_Param_COLOR:
      return f.color != nullptr;
    default:
      return false;
  }
}

// A popup's choice list has as many entries as its command-line words; other kinds have no
// words. Every row has a distinct "--" spelling.
constexpr bool options_and_choices_consistent() {
  for (int i = 0; i < kParamRowCount; ++i) {
    const ParamRow& row = kParamRows[i];
    if (row.option == nullptr || row.option[0] != '-' || row.option[1] != '-') return false;
    for (int j = 0; j < i; ++j) {
      if (same_text(kParamRows[j].option, row.option)) return false;
    }
    if (row.type == PF_Param_POPUP) {
      if (row.words == nullptr || count_choices(get_string(row.choices)) != row.num_choices)
        return false;
    } else if (row.words != nullptr) {
      return false;
    }
  }
  return true;
}

constexpr bool rows_complete_and_in_index_order() {
  for (int i = 0; i < kParamRowCount; ++i) {
    const ParamRow& row = kParamRows[i];
    if (row.index != i + 1 || row.name == STR_NONE || !field_matches_type(row)) return false;
    for (int j = 0; j < i; ++j) {
      if (kParamRows[j].id == row.id) return false;
    }
  }
  return true;
}

// Whether entry number (1-based) of a "a|b|c" list is word.
constexpr bool choice_is(const char* list, A_long number, const char* word) {
  for (A_long n = 1; n < number; ++n) {
    while (*list != '|') {
      if (*list == '\0') return false;
      ++list;
    }
    ++list;
  }
  while (*word != '\0' && *list == *word) ++list, ++word;
  return *word == '\0' && (*list == '|' || *list == '\0');
}

// A popup's value as the engine names it (gradation.h) and the command-line word of its choice.
struct NamedChoice {
  A_long value;
  const char* word;
};

// Whether the engine names every choice of the popup once, by the choice's position.
template <int N>
constexpr bool engine_names_choices(ParamIndex index, const NamedChoice (&choices)[N]) {
  const ParamRow& row = param_row(index);
  if (N != row.num_choices) return false;
  for (int i = 0; i < N; ++i) {
    if (!choice_is(row.words, choices[i].value, choices[i].word)) return false;
    for (int j = 0; j < i; ++j) {
      if (choices[j].value == choices[i].value) return false;
    }
  }
  return true;
}

constexpr bool read_order_covers_every_row_once() {
  for (int i = 0; i < kParamRowCount; ++i) {
    int seen = 0;
    for (ParamIndex index : kRenderReadOrder) seen += index == kParamRows[i].index;
    if (seen != 1) return false;
  }
  return true;
}

static_assert(kParamRowCount == PARAM_COUNT - 1, "one row per registered parameter");
static_assert(rows_complete_and_in_index_order(),
              "rows in index order, named, with distinct ids and a record field of their kind");
static_assert(options_and_choices_consistent(),
              "distinct --options; each popup's choice list matches its words");
// The engine's values of each popup follow its choices, as the choice lists follow the words: a
// choice added, dropped or moved on one side only stops the build.
static_assert(engine_names_choices(PARAM_IN_OUT, {{IN_OUT_INSIDE, "inside"},
                                                  {IN_OUT_OUTSIDE, "outside"},
                                                  {IN_OUT_BOTH, "both"}}),
              "InOutMode follows the In/Out choices");
static_assert(engine_names_choices(PARAM_RENDER_MODE,
                                   {{RENDER_MODE_RGB, "rgb"}, {RENDER_MODE_LAYER, "layer"}}),
              "RenderMode follows the Render Mode choices");
static_assert(engine_names_choices(PARAM_INTERPOLATION_MODE, {{INTERP_CONSTANT, "constant"},
                                                              {INTERP_LINEAR, "linear"},
                                                              {INTERP_SPHERE, "sphere"},
                                                              {INTERP_POWER, "power"}}),
              "InterpolationMode (the falloff curves) follows the Interpolation Mode choices");
static_assert(engine_names_choices(PARAM_BLUR_MODE, {{BLUR_NONE, "none"},
                                                     {BLUR_NO_SCALE, "box"},
                                                     {BLUR_BLUR, "gaussian"}}),
              "BlurMode follows the Blur Mode choices");
static_assert(sizeof kRenderReadOrder / sizeof kRenderReadOrder[0] == kParamRowCount &&
                  read_order_covers_every_row_once(),
              "a render reads every parameter exactly once");

}  // namespace solvane
