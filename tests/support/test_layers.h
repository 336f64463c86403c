// Small input layers with a shape worth measuring: an ellipse with a soft rim, a square hole and
// a detached bar, colours varying across the frame.
#pragma once

#include "minihost.h"

namespace solvane {
namespace test {

// variant shifts the shape, so that frames rendered side by side differ.
minihost::Image make_layer(A_long depth, A_long width, A_long height, int variant = 0);

}  // namespace test
}  // namespace solvane
