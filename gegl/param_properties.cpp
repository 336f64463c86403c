/*
 * Turns each parameter the module registered into a GObject property and back again.
 * install_properties builds one spec per parameter by its table type, labelled with the host's
 * name and carrying a blurb with the range or choice text. Popups get an enum type built from the
 * table's choice words and the module's choice names. At render time param_value reads a
 * property's GValue back into a ParamValue of the same index, filling only the member its kind
 * uses.
 */
#include "param_properties.h"

#include <gegl-plugin.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "choice_words.h"

namespace solvane::gegl_op {
namespace {

// Every property is readable and writable and is set to its default when the operation is
// constructed.
constexpr GParamFlags kFlags =
    static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | GEGL_PARAM_PAD_INPUT);

std::string number(double value) {
  char text[32];
  // %g drops trailing zeros and keeps at most six significant digits: 512 gives "512", 0.25 gives
  // "0.25".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// "0..1000 (slider 0..512)", as `solvane params` shows a range.
std::string range_text(double valid_min, double valid_max, double slider_min, double slider_max) {
  return number(valid_min) + ".." + number(valid_max) + " (slider " + number(slider_min) + ".." +
         number(slider_max) + ")";
}

std::string hex_color(const PF_Pixel& color) {
  char text[8];
  // Eight bytes hold '#', six hex digits and the terminator; red 255, green 128, blue 0 give
  // "#FF8000".
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

// A popup's choices as `gegl --info` and GIMP's tooltip show them: each word with its name,
// then the default's word.
std::string choices_text(const std::vector<std::string>& words,
                         const std::vector<std::string>& names, A_long dephault) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i] + " (\"" + names[i] + "\")";
  }
  // The default is a one-based choice number; one outside 1..words.size() adds no default.
  if (dephault >= 1 && static_cast<std::size_t>(dephault) <= words.size())
    text += "; default " + words[static_cast<std::size_t>(dephault) - 1];
  return text;
}

// "--render-mode" gives "SolvaneRenderMode".
std::string enum_type_name(const ParamRow& row) {
  std::string name = "Solvane";
  bool word_start = true;
  for (const char* c = property_name(row); *c != '\0'; ++c) {
    if (*c == '-') {
      word_start = true;
      continue;
    }
    // The first letter and each letter after a hyphen are upper-cased and the hyphens dropped;
    // property_name has already removed the leading "--".
    name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    word_start = false;
  }
  return name;
}

// The popup's enum type, registered once per process: GLib keeps the values for as long as the
// type exists, which is for good.
GType enum_type(const RegisteredParam& param, const std::vector<std::string>& words) {
  const std::string type_name = enum_type_name(*param.row);
  // GLib refuses to register a type name twice, so a name it already knows is returned as it
  // stands.
  if (const GType existing = g_type_from_name(type_name.c_str())) return existing;
  // One spare entry, zeroed by g_new0, ends the array as GLib requires; values run from 1 so each
  // equals the host's choice number.
  GEnumValue* values = g_new0(GEnumValue, words.size() + 1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    values[i].value = static_cast<gint>(i + 1);
    // param.choices has at least words.size() entries, because popup_spec cut words to the
    // smallest of the three counts.
    values[i].value_name = g_strdup(param.choices[i].c_str());
    values[i].value_nick = g_strdup(words[i].c_str());
  }
  return g_enum_register_static(g_intern_string(type_name.c_str()), values);
}

GParamSpec* popup_spec(const RegisteredParam& param) {
  const PF_PopupDef& pd = param.def.u.pd;
  std::vector<std::string> words = split_words(param.row->words);
  // The table's words, the module's choice names and the registered choice count may differ; only
  // choices present in all three become enum values, so 5 words, 4 names and 4 choices give 4.
  const std::size_t count =
      std::min({words.size(), param.choices.size(), static_cast<std::size_t>(pd.num_choices)});
  words.resize(count);
  return gegl_param_spec_enum(property_name(*param.row), param.def.name,
                              choices_text(words, param.choices, pd.dephault).c_str(),
                              enum_type(param, words), pd.dephault, kFlags);
}

GParamSpec* slider_spec(const RegisteredParam& param) {
  const PF_SliderDef& sd = param.def.u.sd;
  return gegl_param_spec_int(
      property_name(*param.row), param.def.name,
      range_text(sd.valid_min, sd.valid_max, sd.slider_min, sd.slider_max).c_str(), sd.valid_min,
      sd.valid_max, sd.dephault, sd.slider_min, sd.slider_max, 1.0, kFlags);
}

GParamSpec* float_slider_spec(const RegisteredParam& param) {
  const PF_FloatSliderDef& fs = param.def.u.fs_d;
  GParamSpec* pspec = gegl_param_spec_double(
      property_name(*param.row), param.def.name,
      range_text(fs.valid_min, fs.valid_max, fs.slider_min, fs.slider_max).c_str(), fs.valid_min,
      fs.valid_max, fs.dephault, fs.slider_min, fs.slider_max, 1.0, kFlags);
  // The host shows the value to `precision` decimals and steps by the last of them.
  const double step = std::pow(10.0, -fs.precision);
  gegl_param_spec_double_set_digits(GEGL_PARAM_SPEC_DOUBLE(pspec), fs.precision);
  gegl_param_spec_double_set_steps(GEGL_PARAM_SPEC_DOUBLE(pspec), step, 10 * step);
  return pspec;
}

GParamSpec* color_spec(const RegisteredParam& param) {
  const std::string dephault = hex_color(param.def.u.cd.dephault);
  const std::string blurb =
      "a colour such as #RRGGBB; the effect takes its 8-bit R'G'B' value; default " + dephault;
  return gegl_param_spec_color_from_string(property_name(*param.row), param.def.name, blurb.c_str(),
                                           dephault.c_str(), kFlags);
}

GParamSpec* property_spec(const RegisteredParam& param) {
  switch (param.row->type) {
    case PF_Param_CHECKBOX:
      return g_param_spec_boolean(property_name(*param.row), param.def.name, "on or off",
                                  param.def.u.bd.dephault != 0, kFlags);
    case PF_Param_POPUP:
      return popup_spec(param);
    case PF_Param_SLIDER:
      return slider_spec(param);
    case PF_Param_FLOAT_SLIDER:
      return float_slider_spec(param);
    default:
      return color_spec(param);
  }
}

}  // namespace

const char* property_name(const ParamRow& row) {
  // Skips the first two characters, the "--": "--in-out" gives "in-out".
  return row.option + 2;
}

void install_properties(GObjectClass* klass, const Registration& registration) {
  for (const RegisteredParam& param : registration.params)
    g_object_class_install_property(klass, static_cast<guint>(param.row->index),
                                    property_spec(param));
}

ParamValue param_value(const RegisteredParam& param, const GValue& value) {
  ParamValue held;
  held.index = param.row->index;
  switch (param.row->type) {
    case PF_Param_CHECKBOX:
      held.integer = g_value_get_boolean(&value) ? 1 : 0;
      break;
    case PF_Param_POPUP:
      // The enum's values were registered as the choice numbers, so this is the number the host
      // expects.
      held.integer = g_value_get_enum(&value);
      break;
    case PF_Param_SLIDER:
      held.integer = g_value_get_int(&value);
      break;
    case PF_Param_FLOAT_SLIDER:
      held.real = g_value_get_double(&value);
      break;
    default: {
      // The host's colours are 8-bit and opaque as registered: red, green and blue come from
      // the property, alpha stays.
      held.color = param.def.u.cd.value;
      if (GeglColor* color = GEGL_COLOR(g_value_get_object(&value))) {
        guint8 rgba[4];
        // Converted to 8-bit R'G'B'A whatever model the GeglColor was set in.
        gegl_color_get_pixel(color, babl_format("R'G'B'A u8"), rgba);
        held.color.red = rgba[0];
        held.color.green = rgba[1];
        held.color.blue = rgba[2];
      }
    }
  }
  return held;
}

}  // namespace solvane::gegl_op
