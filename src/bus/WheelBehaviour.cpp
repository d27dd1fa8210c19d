/*
 * Keeps the wheels beside the body as its width changes. Start hooks a handler to the size change
 * of the body on the same object, and each change then resets the wheels' sideways offset.
 */
#include "bus/WheelBehaviour.h"

#include "bus/CarBehaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace {
void PlaceWheels(const std::vector<engine::Ref<engine::Transform>>& wheels, float x) {
    for (const auto& wheel : wheels) {
        engine::Transform* node = wheel.Get();
        if (node == nullptr || node->ChildCount() == 0) continue;
        node->GetChild(0)->SetLocalPosition({x, 0.0f, 0.0f});
    }
}
}  // namespace

void WheelBehaviour::Start() {
    if (auto* body = gameObject().GetComponent<CarBehaviour>())
        body->RegistOnSizeChange([self = engine::Ref<WheelBehaviour>(this)](engine::Vector3 size) {
            if (auto* wheels = self.Get()) wheels->OnSizeChange(size);
        });
}

void WheelBehaviour::OnSizeChange(engine::Vector3 size) {
    PlaceWheels(leftWheels, -WheelOffset * size.x);
    PlaceWheels(rightWheels, WheelOffset * size.x);
}

CROWDBUS_REGISTER_COMPONENT(WheelBehaviour, CROWDBUS_FIELD(WheelBehaviour, leftWheels),
                            CROWDBUS_FIELD(WheelBehaviour, rightWheels))
