#include "platform/render/Light.h"

#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace engine {

Vector3 Light::Direction() const {
    return transform().Forward();
}

Light* Light::main() {
    std::vector<Light*> lights;
    FindObjectsOfType<Light>(lights);
    for (Light* light : lights)
        if (light->IsActiveAndEnabled()) return light;
    return nullptr;
}

FieldList Light::ContentFields() {
    return {CROWDBUS_FIELD(Light, color), CROWDBUS_FIELD(Light, intensity)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::Light, engine::Light::ContentFields())
