#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"

namespace engine {

// Asked several times a frame (world-to-screen placements, the camera's followers): it walks the
// loaded scenes in the order FindObjectsOfType lists them, without collecting every camera.
Camera* Camera::main() {
    const auto isMain = [](const Camera* c) {
        return c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera");
    };
    for (auto& scene : World::Get().Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) {
            if (Camera* c = scene->roots[i]->FindComponentInChildren<Camera>(isMain)) return c;
        }
    }
    return nullptr;
}

float Camera::aspect() const {
    return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())
                                : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const Vector3 eye = t.Position();
    // Left-handed, as the content is authored: +X right, +Y up, +Z into the screen.
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

Matrix4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix() * view;
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    return Vector3((clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return Vector3(v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()),
                   v.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Ray ray = ScreenPointToRay(Vector2(screen.x, screen.y));
    // z is the distance along the camera's forward, as WorldToScreenPoint gives it.
    const float along = glm::dot(ray.direction, transform().Forward());
    const Vector3 eye = transform().Position();
    return eye + ray.direction * (along != 0 ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const float nx =
        Screen::width() > 0 ? screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f : 0.0f;
    const float ny =
        Screen::height() > 0 ? screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f : 0.0f;
    const Matrix4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    Vector4 nearPoint = inverse * Vector4(nx, ny, -1.0f, 1.0f);
    Vector4 farPoint = inverse * Vector4(nx, ny, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = Vector3(nearPoint);
    ray.direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
    return ray;
}

}  // namespace engine

using engine::Camera;
CROWDBUS_REGISTER_COMPONENT(engine::Camera, CROWDBUS_FIELD(Camera, fieldOfView),
                            CROWDBUS_FIELD(Camera, nearClipPlane), CROWDBUS_FIELD(Camera, farClipPlane),
                            CROWDBUS_FIELD(Camera, orthographic), CROWDBUS_FIELD(Camera, orthographicSize),
                            CROWDBUS_FIELD(Camera, depth), CROWDBUS_FIELD(Camera, backgroundColor),
                            CROWDBUS_FIELD(Camera, cullingMask), CROWDBUS_FIELD(Camera, overlay))
