#pragma once

#include "framework/config/FloatRange.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/CylindrifyDeformer.h"
#include "platform/render/SquashAndStretchDeformer.h"

// Drives the body's bulge through its two mesh deformers.
class CarDeformer final : public engine::Component {
public:
    float DeformValue() const { return deformRange.value; }
    // Clamped into deformRange; squash-and-stretch gets -0.3 x value, cylindrify 0.6 x value.
    void SetDeformValue(float value);
    float DeformMinValue() const { return deformRange.min; }
    float DeformMaxValue() const { return deformRange.max; }
    void ResetDeform() { SetDeformValue(0.0f); }

    // Serialised (editor) fields.
    engine::Ref<engine::SquashAndStretchDeformer> squashAndStretch;
    engine::Ref<engine::CylindrifyDeformer> cylindrify;
    FloatRange deformRange{0.0f, 1.0f, 0.0f};
};
