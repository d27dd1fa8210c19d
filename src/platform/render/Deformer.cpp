#include "platform/render/Deformer.h"

#include <cmath>

namespace engine {

void Deformer::SetFactor(float factor) {
    if (!std::isfinite(factor) || factor == m_Factor) return;
    m_Factor = factor;
    Changed();
}

void Deformer::SetAxis(DeformAxis axis) {
    if (axis == m_Axis) return;
    m_Axis = axis;
    Changed();
}

}  // namespace engine
