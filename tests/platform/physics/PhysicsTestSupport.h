#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physicstest {

// Fixed steps run so far in the current World.
inline int FixedSteps() {
    return static_cast<int>(std::lround(engine::Time::fixedTime() / engine::Time::kFixedDeltaTime));
}

// Steps frames until `count` more fixed steps have run.
inline void StepFixed(engine::World& world, int count) {
    const int target = FixedSteps() + count;
    while (FixedSteps() < target) world.Step();
}

// Writes "<object> <enter|stay|exit> <other object> @<fixed step>" for every contact it hears,
// then runs the matching action, if any.
class ContactRecorder : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(engine::Collider&)> onEnter;
    std::function<void(engine::Collider&)> onStay;
    std::function<void(engine::Collider&)> onExit;

    void OnTriggerEnter(engine::Collider& other) override { Hear("enter", other, onEnter); }
    void OnTriggerStay(engine::Collider& other) override { Hear("stay", other, onStay); }
    void OnTriggerExit(engine::Collider& other) override { Hear("exit", other, onExit); }

private:
    void Hear(const char* what, engine::Collider& other,
              const std::function<void(engine::Collider&)>& action) {
        if (log != nullptr)
            log->push_back(gameObject().Name() + " " + what + " " + other.gameObject().Name() + " @" +
                           std::to_string(FixedSteps()));
        if (action) action(other);
    }
};

// Moves its object by `velocity` every fixed step, as gameplay scripts move the bus.
class Mover : public engine::Component {
public:
    engine::Vector3 velocity{0, 0, 0};

protected:
    void FixedUpdate() override { transform().Translate(velocity * engine::Time::fixedDeltaTime()); }
};

inline engine::GameObject* MakeBox(const std::string& name, const engine::Vector3& position,
                                   const engine::Vector3& size, bool trigger) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition(position);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return object;
}

inline engine::GameObject* MakeSphere(const std::string& name, const engine::Vector3& position, float radius,
                                      bool trigger) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition(position);
    auto* sphere = object->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetTrigger(trigger);
    return object;
}

// Lines of `log` that contain `part`.
inline int CountOf(const std::vector<std::string>& log, std::string_view part) {
    int n = 0;
    for (const std::string& line : log)
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

inline std::vector<std::string> LinesOf(const std::vector<std::string>& log, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace physicstest
