#pragma once

#include "platform/render/Deformer.h"

namespace engine {

// Rounds the mesh's cross-section around its axis: with factor 1 the outline of the rest bounds
// across the axis (a rectangle) becomes a circle, and every vertex inside it moves with it in
// proportion, so an end face stays a flat disc; 0.5 goes half way; beyond 1 it overshoots.
// Made for box-like bodies. The circle is centred on the rest bounds' axis line; its radius is
// `radius`, or with 0 (the default) that of the circle with the rectangle's area, so flat sides
// bulge out while corners pull in. Positions along the axis do not change.
// Content: {"type": "engine::CylindrifyDeformer", "axis": "Z", "factor": 0, "radius": 0}
class CylindrifyDeformer final : public Deformer {
public:
    float Radius() const { return m_Radius; }
    // Negative or non-finite values read as 0 (automatic).
    void SetRadius(float radius);

    // The circle's radius for a rest pose.
    float RadiusFor(const Bounds& rest) const;

    void Deform(std::span<Vector3> positions, const Bounds& rest) const override;

    static FieldList ContentFields();

private:
    float m_Radius = 0.0f;
};

}  // namespace engine
