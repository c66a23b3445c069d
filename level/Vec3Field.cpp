/*
 * Checks a vector part by part with the registry's number check and writes it back as three
 * numbers.
 */
#include "level/Vec3Field.h"

#include "engine/Registry.h"

namespace engine {

void checkFieldValue(const nlohmann::ordered_json& v, Vec3& out, double lo, double hi)
{
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
        throw FieldError("expected [x, y] or [x, y, z], got " + v.dump());
    }
    float parts[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < v.size(); ++i) {
        checkFieldValue(v[i], parts[i], lo, hi);
    }
    // Assigned last, so a part that throws leaves the field as it was.
    out = Vec3{parts[0], parts[1], parts[2]};
}

void to_json(nlohmann::ordered_json& j, const Vec3& v)
{
    j = nlohmann::ordered_json::array({v.x, v.y, v.z});
}

} // namespace engine
