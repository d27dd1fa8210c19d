#include "platform/render/SquashAndStretchDeformer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SquashAndStretchDeformer::SetPivot(const Vector3& pivot) {
    if (pivot == m_Pivot) return;
    m_Pivot = pivot;
    Changed();
}

float SquashAndStretchDeformer::AxialScale() const {
    return std::max(1.0f + Factor(), kMinimumScale);
}

void SquashAndStretchDeformer::Deform(std::span<Vector3> positions, const Bounds& rest) const {
    const int axis = AxisIndex(Axis());
    const float along = AxialScale();
    const float across = 1.0f / std::sqrt(along);
    Vector3 scale(across);
    scale[axis] = along;
    const Vector3 pivot = rest.min() + m_Pivot * rest.size();
    for (Vector3& p : positions) p = pivot + (p - pivot) * scale;
}

FieldList SquashAndStretchDeformer::ContentFields() {
    FieldList fields = BaseFields<SquashAndStretchDeformer>();
    fields.push_back(MakeField<SquashAndStretchDeformer>("pivot", &SquashAndStretchDeformer::m_Pivot));
    return fields;
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::SquashAndStretchDeformer,
                            engine::SquashAndStretchDeformer::ContentFields())
