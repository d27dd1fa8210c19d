#pragma once

#include "platform/render/Deformer.h"

namespace engine {

// Stretches the mesh along its axis by (1 + factor) and scales it across by 1 / sqrt(1 + factor),
// so its volume stays the same: a negative factor squashes it short and fat, a positive one
// stretches it long and thin. The length never drops below 5 % of the rest length.
//
// The scaling is about the pivot, given in the rest bounds (0 = min, 1 = max per axis); the
// default is the centre. [0.5, 0, 0.5] keeps the underside on the ground.
// Content: {"type": "engine::SquashAndStretchDeformer", "axis": "Z", "factor": 0, "pivot": [0.5, 0, 0.5]}
class SquashAndStretchDeformer final : public Deformer {
public:
    static constexpr float kMinimumScale = 0.05f;

    Vector3 Pivot() const { return m_Pivot; }
    void SetPivot(const Vector3& pivot);

    // The scale along the axis for the current factor.
    float AxialScale() const;

    void Deform(std::span<Vector3> positions, const Bounds& rest) const override;

    static FieldList ContentFields();

private:
    Vector3 m_Pivot{0.5f, 0.5f, 0.5f};
};

}  // namespace engine
