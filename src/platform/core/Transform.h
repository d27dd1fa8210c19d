#pragma once

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent. Every scene object has
// exactly one, created with it; the parent-child tree is the objects' own (see GameObject).
class Transform final : public Component {
public:
    Vector3 LocalPosition() const { return m_LocalPosition; }
    Quaternion LocalRotation() const { return m_LocalRotation; }
    Vector3 LocalScale() const { return m_LocalScale; }
    Vector3 LocalEulerAngles() const;
    void SetLocalPosition(const Vector3& position);
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalScale(const Vector3& scale);
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 Forward() const;
    Vector3 Right() const;
    Vector3 Up() const;
    void Translate(const Vector3& delta);  // in world space
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vector3(0, 1, 0));

    const Matrix4& LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;

    // Hierarchy.
    Transform* Parent() const;
    // Keeps the world pose by default, like the engine the game grew up on.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // "a/b/c" below this transform; empty string finds nothing.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& parent) const;
    Transform& Root();

private:
    friend class GameObject;
    friend class World;
    friend class ContentLoader;
    void MarkWorldDirty();

    Vector3 m_LocalPosition{0, 0, 0};
    Quaternion m_LocalRotation{1, 0, 0, 0};
    Vector3 m_LocalScale{1, 1, 1};
    // Both recomputed together when the transform or a parent changed.
    mutable Matrix4 m_World{1.0f};
    mutable Quaternion m_WorldRotation{1, 0, 0, 0};
    mutable bool m_WorldDirty = true;
    // The inverse of m_World, made when first asked for after m_World was recomputed.
    mutable Matrix4 m_WorldInverse{1.0f};
    mutable bool m_InverseValid = false;
};

}  // namespace engine
