#pragma once

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace engine {

// The axis a capsule's height runs along, in the object's local space.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

// A capsule `height` long from end to end (never shorter than its diameter) along `direction`.
class CapsuleCollider final : public Collider {
public:
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    float Height() const { return m_Height; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return m_Direction; }
    void SetDirection(CapsuleDirection direction);

    static FieldList ContentFields();

protected:
    Shape GetShape() const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    CapsuleDirection m_Direction = CapsuleDirection::Y;
};

}  // namespace engine
