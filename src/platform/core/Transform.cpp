#include "platform/core/Transform.h"

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// By index: a listener may add components.
void NotifyPlaceChanged(GameObject& object) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i]->IsAlive()) components[i]->OnPlaceInHierarchyChanged();
    }
}

}  // namespace

void Transform::MarkWorldDirty() {
    // A dirty transform's children are dirty too (computing a child cleans its parents first).
    if (m_WorldDirty) return;
    m_WorldDirty = true;
    for (const auto& child : gameObject().m_Children) child->m_Transform->MarkWorldDirty();
}

void Transform::SetLocalPosition(const Vector3& position) {
    m_LocalPosition = position;
    MarkWorldDirty();
}
void Transform::SetLocalRotation(const Quaternion& rotation) {
    m_LocalRotation = Quat::Normalized(rotation);
    MarkWorldDirty();
}
void Transform::SetLocalScale(const Vector3& scale) {
    m_LocalScale = scale;
    MarkWorldDirty();
}
Vector3 Transform::LocalEulerAngles() const {
    return Quat::EulerAngles(m_LocalRotation);
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(Quat::Euler(degrees));
}

const Matrix4& Transform::LocalToWorldMatrix() const {
    if (!m_WorldDirty) return m_World;
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position last.
    const glm::mat3 r = glm::mat3_cast(m_LocalRotation);
    Matrix4 local(Vector4(r[0] * m_LocalScale.x, 0.0f), Vector4(r[1] * m_LocalScale.y, 0.0f),
                  Vector4(r[2] * m_LocalScale.z, 0.0f), Vector4(m_LocalPosition, 1.0f));
    const Transform* parent = Parent();
    if (parent != nullptr) {
        m_World = parent->LocalToWorldMatrix() * local;
        m_WorldRotation = Quat::Normalized(parent->m_WorldRotation * m_LocalRotation);
    } else {
        m_World = local;
        m_WorldRotation = m_LocalRotation;
    }
    m_WorldDirty = false;
    m_InverseValid = false;
    return m_World;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    const Matrix4& world = LocalToWorldMatrix();
    if (!m_InverseValid) {
        m_WorldInverse = glm::inverse(world);
        m_InverseValid = true;
    }
    return m_WorldInverse;
}

Vector3 Transform::Position() const {
    return Vector3(LocalToWorldMatrix()[3]);
}

Quaternion Transform::Rotation() const {
    LocalToWorldMatrix();
    return m_WorldRotation;
}

Vector3 Transform::EulerAngles() const {
    return Quat::EulerAngles(Rotation());
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent != nullptr ? parent->LossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const Vector3& position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent != nullptr ? Vector3(parent->WorldToLocalMatrix() * Vector4(position, 1.0f))
                                       : position);
}

void Transform::SetRotation(const Quaternion& rotation) {
    const Transform* parent = Parent();
    SetLocalRotation(parent != nullptr ? glm::inverse(parent->Rotation()) * Quat::Normalized(rotation)
                                       : rotation);
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Quat::Euler(degrees));
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

Vector3 Transform::Forward() const {
    return Rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::Right() const {
    return Rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::Up() const {
    return Rotation() * Vector3(0, 1, 0);
}
void Transform::Translate(const Vector3& delta) {
    SetPosition(Position() + delta);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    const Vector3 dir = worldPoint - Position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(glm::normalize(dir), up));
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return Vector3(LocalToWorldMatrix() * Vector4(point, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return Vector3(WorldToLocalMatrix() * Vector4(point, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return Rotation() * direction;
}
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return glm::inverse(Rotation()) * direction;
}
Vector3 Transform::TransformVector(const Vector3& vector) const {
    return Vector3(LocalToWorldMatrix() * Vector4(vector, 0.0f));
}

Transform* Transform::Parent() const {
    GameObject* parent = gameObject().m_Parent;
    return parent != nullptr ? parent->m_Transform : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = gameObject();
    if (parent == Parent()) return;
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this)))
        throw InvalidOperation("Cannot make '" + self.Name() + "' a child of itself or of its own child");
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = self.ActiveInHierarchy();

    World& world = World::Get();
    std::unique_ptr<GameObject> owned = world.Detach(self);
    if (!owned) return;
    if (parent != nullptr) {
        world.AttachChild(std::move(owned), parent->gameObject());
    } else {
        World::SceneData* scene = world.FindScene(self.m_SceneHandle);
        world.AttachRoot(std::move(owned), scene != nullptr && scene->loaded ? *scene : world.ActiveScene());
    }
    if (worldPositionStays) {
        m_LocalRotation =
            parent != nullptr ? Quat::Normalized(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
        const Vector3 parentScale = parent != nullptr ? parent->LossyScale() : Vector3(1);
        m_LocalScale = Vector3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                               parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                               parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
        MarkWorldDirty();
        SetPosition(worldPos);
    }
    MarkWorldDirty();
    const bool isActive = self.ActiveInHierarchy();
    if (!wasActive && isActive) world.OnHierarchyActivated(self);
    if (wasActive && !isActive) world.OnHierarchyDeactivated(self);
    NotifyPlaceChanged(self);
}

int Transform::ChildCount() const {
    return static_cast<int>(gameObject().m_Children.size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject().m_Children;
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw ArgumentError("Transform child out of bounds");
    return children[static_cast<std::size_t>(index)]->m_Transform;
}

Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject().m_Children) {
            if (child->IsAlive() && child->Name() == part) {
                next = child->m_Transform;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    const GameObject& self = gameObject();
    const std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (self.m_Parent != nullptr) {
        list = &self.m_Parent->m_Children;
    } else if (World::Exists()) {
        if (auto* scene = World::Get().FindScene(self.m_SceneHandle)) list = &scene->roots;
    }
    if (list == nullptr) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &self) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = gameObject();
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (self.m_Parent != nullptr) {
        list = &self.m_Parent->m_Children;
    } else if (auto* scene = World::Get().FindScene(self.m_SceneHandle)) {
        list = &scene->roots;
    }
    if (list == nullptr) return;
    const int from = GetSiblingIndex();
    std::unique_ptr<GameObject> owned = std::move((*list)[static_cast<std::size_t>(from)]);
    list->erase(list->begin() + from);
    const int to = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + to, std::move(owned));
    if (to != from) NotifyPlaceChanged(self);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform& parent) const {
    for (const Transform* t = this; t != nullptr; t = t->Parent())
        if (t == &parent) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return *t;
}

}  // namespace engine

// Position, rotation and scale are node properties in content, so the type has no fields.
#include "platform/core/Fields.h"
CROWDBUS_REGISTER_COMPONENT(engine::Transform)
