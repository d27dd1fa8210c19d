#pragma once

#include <cstdint>
#include <span>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/render/DeformAxis.h"

namespace engine {

// One step of a MeshDeformer: moves the rest pose's vertices by an amount set by one factor.
// A factor of 0 leaves the mesh exactly as it was. Every change that alters the result moves
// Revision() on, which is how the MeshDeformer knows to run again.
class Deformer : public Component {
public:
    float Factor() const { return m_Factor; }
    // A factor that is not a finite number is ignored.
    void SetFactor(float factor);
    DeformAxis Axis() const { return m_Axis; }
    void SetAxis(DeformAxis axis);

    bool IsIdentity() const { return m_Factor == 0.0f; }
    std::uint32_t Revision() const { return m_Revision; }

    // Deforms `positions` (the rest pose, in mesh space) in place; `rest` is the rest pose's bounds.
    virtual void Deform(std::span<Vector3> positions, const Bounds& rest) const = 0;

protected:
    Deformer() = default;
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }
    void Changed() { ++m_Revision; }

    // Content may name an axis by number; anything but 0..2 reads as Z.
    static int AxisIndex(DeformAxis axis) {
        const int index = static_cast<int>(axis);
        return index >= 0 && index <= 2 ? index : 2;
    }

    template <typename Owner>
    static FieldList BaseFields() {
        return {MakeField<Owner>("factor", &Deformer::m_Factor), MakeField<Owner>("axis", &Deformer::m_Axis)};
    }

private:
    float m_Factor = 0.0f;
    DeformAxis m_Axis = DeformAxis::Z;
    std::uint32_t m_Revision = 0;
};

}  // namespace engine
