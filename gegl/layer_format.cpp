#include "layer_format.h"

#include <cstring>
#include <string>

namespace solvane::gegl_op {
namespace {

// The four-channel model of each model the operation takes without a colour conversion: itself
// for red, green, blue and alpha, alpha added (full) to red, green, blue, grey filling the three
// colour channels.
struct ModelPair {
  const char* input;
  const char* layer;
};
constexpr ModelPair kLayerModels[] = {
    {"RGBA", "RGBA"},       {"RaGaBaA", "RaGaBaA"},       {"RGB", "RGBA"},
    {"YA", "RGBA"},         {"YaA", "RaGaBaA"},           {"Y", "RGBA"},
    {"R'G'B'A", "R'G'B'A"}, {"R'aG'aB'aA", "R'aG'aB'aA"}, {"R'G'B'", "R'G'B'A"},
    {"Y'A", "R'G'B'A"},     {"Y'aA", "R'aG'aB'aA"},       {"Y'", "R'G'B'A"},
    {"R~G~B~A", "R~G~B~A"}, {"R~aG~aB~aA", "R~aG~aB~aA"}, {"R~G~B~", "R~G~B~A"},
    {"Y~A", "R~G~B~A"},     {"Y~aA", "R~aG~aB~aA"},       {"Y~", "R~G~B~A"},
};

// Any other model (CMYK, Lab, HSV, ...) is converted to R'G'B'A, GEGL's usual 8-bit model.
const char* layer_model(const char* model) {
  for (const ModelPair& pair : kLayerModels)
    if (std::strcmp(model, pair.input) == 0) return pair.layer;
  return "R'G'B'A";
}

}  // namespace

LayerFormat layer_format(const Babl* source) {
  const Babl* space = source ? babl_format_get_space(source) : nullptr;
  const std::string model =
      source ? layer_model(babl_get_name(babl_format_get_model(source))) : "RGBA";
  const char* type = source ? babl_get_name(babl_format_get_type(source, 0)) : "float";
  auto format = [&](const char* type_name) {
    return babl_format_with_space((model + " " + type_name).c_str(), space);
  };
  if (std::strcmp(type, "u8") == 0) return {format("u8"), format("u8"), 8};
  if (std::strcmp(type, "u16") == 0) return {format("u16"), format("u16"), 16};
  const bool half = std::strcmp(type, "half") == 0;
  return {format("float"), format(half ? "half" : "float"), 32};
}

}  // namespace solvane::gegl_op
