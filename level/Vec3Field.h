// Lets a scene file set a behaviour's 3-vector field as [x, y] or [x, y, z]
// (z 0 when left out), each part a finite number within the field's range.
// The registry checks whole numbers, floats, bools and strings itself and
// finds these two by argument-dependent lookup, so a class registers a
// vector field the same way as any other.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace engine {

void checkFieldValue(const nlohmann::ordered_json& v, Vec3& out, double lo, double hi);
void to_json(nlohmann::ordered_json& j, const Vec3& v);

} // namespace engine
