#include "gradation_op.h"

#include <gegl-plugin.h>

#include <exception>
#include <vector>

#include "effect_module.h"
#include "layer_buffers.h"
#include "layer_format.h"
#include "param_properties.h"

namespace solvane::gegl_op {
namespace {

constexpr const char* kOperationName = "solvane:gradation";

struct Gradation {
  GeglOperationFilter parent_instance;
  GValue values[PARAM_COUNT];  // each property's value by its parameter index
  LayerFormat format;          // set by prepare
};

struct GradationClass {
  GeglOperationFilterClass parent_class;
};

gpointer parent_class = nullptr;

Gradation* self_of(gpointer object) {
  return static_cast<Gradation*>(object);
}

void gradation_init(GTypeInstance* instance, gpointer klass) {
  Gradation* self = self_of(instance);
  for (const RegisteredParam& param : EffectModule::shared().registration().params) {
    GParamSpec* pspec =
        g_object_class_find_property(G_OBJECT_CLASS(klass), property_name(*param.row));
    GValue* value = &self->values[param.row->index];
    g_value_init(value, G_PARAM_SPEC_VALUE_TYPE(pspec));
    g_param_value_set_default(pspec, value);
  }
}

void finalize(GObject* object) {
  for (GValue& value : self_of(object)->values)
    if (G_IS_VALUE(&value)) g_value_unset(&value);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void set_property(GObject* object, guint id, const GValue* value, GParamSpec*) {
  g_value_copy(value, &self_of(object)->values[id]);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec*) {
  g_value_copy(&self_of(object)->values[id], value);
}

// The input's own format, kept: see layer_format.h.
void prepare(GeglOperation* operation) {
  Gradation* self = self_of(operation);
  self->format = layer_format(gegl_operation_get_source_format(operation, "input"));
  gegl_operation_set_format(operation, "input", self->format.working);
  gegl_operation_set_format(operation, "output", self->format.output);
}

// The distance to the shape's edge needs the whole layer: every output pixel depends on every
// input pixel, and one render gives the whole output, which GEGL keeps for all its tiles.
GeglRectangle whole_input(GeglOperation* operation) {
  const GeglRectangle* input = gegl_operation_source_get_bounding_box(operation, "input");
  return input ? *input : GeglRectangle{0, 0, 0, 0};
}

GeglRectangle required_for_output(GeglOperation* operation, const gchar*, const GeglRectangle*) {
  return whole_input(operation);
}

GeglRectangle cached_region(GeglOperation* operation, const GeglRectangle*) {
  return whole_input(operation);
}

GeglRectangle invalidated_by_change(GeglOperation* operation, const gchar*, const GeglRectangle*) {
  return whole_input(operation);
}

std::vector<ParamValue> current_values(const Gradation* self) {
  std::vector<ParamValue> values;
  for (const RegisteredParam& param : EffectModule::shared().registration().params)
    values.push_back(param_value(param, self->values[param.row->index]));
  return values;
}

void fail_transparent(GeglBuffer* output, const GeglRectangle& area, int level,
                      const LayerFormat& format, const char* cause) {
  g_warning("%s: %s; the output is transparent", kOperationName, cause);
  try {
    write_transparent(output, area, level, format);
  } catch (...) {
    // No memory even for the zeros: the warning has been given, and GEGL must not see a C++
    // exception.
  }
}

// Renders the whole layer at mipmap level (a 1/2^level preview: GIMP's zoomed-out views) in one
// go. Any failure is a warning naming its cause and a transparent output, never a failed
// process: GEGL and GIMP go on.
gboolean process(GeglOperation* operation, GeglBuffer* input, GeglBuffer* output,
                 const GeglRectangle*, gint level) {
  const Gradation* self = self_of(operation);
  const GeglRectangle whole = whole_input(operation);
  const GeglRectangle area = {whole.x >> level, whole.y >> level, whole.width >> level,
                              whole.height >> level};
  if (area.width <= 0 || area.height <= 0) return TRUE;
  try {
    const minihost::Image layer = read_layer(input, area, level, self->format);
    minihost::Image rendered =
        EffectModule::shared().render(layer, current_values(self), 1 << level);
    write_image(output, area, level, self->format, rendered);
  } catch (const std::exception& e) {
    fail_transparent(output, area, level, self->format, e.what());
  } catch (...) {
    fail_transparent(output, area, level, self->format, "an unknown failure");
  }
  return TRUE;
}

void gradation_class_init(gpointer klass, gpointer) {
  parent_class = g_type_class_peek_parent(klass);
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->finalize = finalize;
  object_class->set_property = set_property;
  object_class->get_property = get_property;

  GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
  operation_class->prepare = prepare;
  operation_class->get_required_for_output = required_for_output;
  operation_class->get_cached_region = cached_region;
  operation_class->get_invalidated_by_change = invalidated_by_change;
  // One render for the whole layer: GEGL must not split it over its threads (the module renders
  // on every core itself).
  operation_class->threaded = FALSE;
  GEGL_OPERATION_FILTER_CLASS(klass)->process = process;

  const EffectModule& effect = EffectModule::shared();
  if (!effect.problem().empty()) g_warning("%s: %s", kOperationName, effect.problem().c_str());
  const Registration& registration = effect.registration();
  install_properties(object_class, registration);
  const std::string title = registration.name.empty() ? kOperationName : registration.name;
  const std::string description = effect.problem().empty() ? registration.about : effect.problem();
  gegl_operation_class_set_keys(operation_class, "name", kOperationName, "title", title.c_str(),
                                "categories", "map:light", "description", description.c_str(),
                                nullptr);
}

}  // namespace

void register_gradation_type(GTypeModule* module) {
  static const GTypeInfo info = {
      sizeof(GradationClass),
      nullptr,
      nullptr,
      gradation_class_init,
      nullptr,
      nullptr,
      sizeof(Gradation),
      0,
      gradation_init,
      nullptr,
  };
  g_type_module_register_type(module, GEGL_TYPE_OPERATION_FILTER, "SolvaneGradation", &info,
                              static_cast<GTypeFlags>(0));
}

}  // namespace solvane::gegl_op
