#pragma once

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace engine {

// A ball of `radius` around `center`; a non-uniform scale uses its largest axis.
class SphereCollider final : public Collider {
public:
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

    static FieldList ContentFields();

protected:
    Shape GetShape() const override;

private:
    float m_Radius = 0.5f;
};

}  // namespace engine
