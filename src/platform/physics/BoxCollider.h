#pragma once

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace engine {

// A box volume of `size` around `center`, in the object's local space.
class BoxCollider final : public Collider {
public:
    Vector3 Size() const { return m_Size; }
    // Negative sizes count as their magnitude.
    void SetSize(const Vector3& size);

    static FieldList ContentFields();

protected:
    Shape GetShape() const override;

private:
    Vector3 m_Size{1, 1, 1};
};

}  // namespace engine
