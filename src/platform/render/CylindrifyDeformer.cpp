#include "platform/render/CylindrifyDeformer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CylindrifyDeformer::SetRadius(float radius) {
    const float value = std::isfinite(radius) ? std::max(0.0f, radius) : 0.0f;
    if (value == m_Radius) return;
    m_Radius = value;
    Changed();
}

float CylindrifyDeformer::RadiusFor(const Bounds& rest) const {
    if (std::isfinite(m_Radius) && m_Radius > 0.0f) return m_Radius;
    const int axis = AxisIndex(Axis());
    const Vector3 half = rest.extents;
    const float hu = half[(axis + 1) % 3];
    const float hv = half[(axis + 2) % 3];
    return 2.0f * std::sqrt(hu * hv / Mathf::PI);
}

void CylindrifyDeformer::Deform(std::span<Vector3> positions, const Bounds& rest) const {
    const int axis = AxisIndex(Axis());
    const int iu = (axis + 1) % 3;
    const int iv = (axis + 2) % 3;
    const Vector3 centre = rest.center;
    const Vector3 half = rest.extents;
    if (half[iu] <= 0.0f || half[iv] <= 0.0f) return;  // flat across the axis: no outline to round
    const float radius = RadiusFor(rest);
    const float amount = Factor();
    for (Vector3& p : positions) {
        const float u = p[iu] - centre[iu];
        const float v = p[iv] - centre[iv];
        const float distance = std::sqrt(u * u + v * v);
        if (distance <= 0.0f) continue;
        // How far out the vertex is within the rectangle: 1 on its outline.
        const float depth = std::max(std::abs(u) / half[iu], std::abs(v) / half[iv]);
        const float scale = radius * depth / distance;
        p[iu] = centre[iu] + u + (u * scale - u) * amount;
        p[iv] = centre[iv] + v + (v * scale - v) * amount;
    }
}

FieldList CylindrifyDeformer::ContentFields() {
    FieldList fields = BaseFields<CylindrifyDeformer>();
    fields.push_back(MakeField<CylindrifyDeformer>("radius", &CylindrifyDeformer::m_Radius));
    return fields;
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::CylindrifyDeformer, engine::CylindrifyDeformer::ContentFields())
