#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldLocal.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "runner/GateType.h"
#include "runner/Spawnable.h"

namespace MOLVE::Game {

// A gate across part of the road: driving through it makes the bus longer or wider by its value
// (shorter or narrower when negative). It works once per level, then shrinks away.
class Gate : public Korvane::Runner::Spawnable {
public:
    GateType type = GateType::None;
    std::int32_t value = 0;

    // Serialised (editor) fields.
    engine::Ref<engine::ui::Text> valueTxt;
    engine::Ref<engine::MeshRenderer> doorColorRenderer;
    std::vector<engine::Ref<engine::Material>> materials;  // 0 positive, 1 zero or negative

    bool apply = false;
    // Set while the bus is inside a gate that just reacted, so side-by-side gates are a choice;
    // shared by the world's gates.
    static inline engine::WorldLocal<bool, struct GateTriggerDoorTag> hasTriggerDoor{false};

    virtual void Init();
    virtual void ActivateGate();

    void SetScale(const engine::Vector3& scale) override;
    void ResetSpawnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Transform* Render() const { return render.Get(); }
    // "Length \n +30cm" for a Length gate of value 3.
    static std::string FormatLabel(GateType type, std::int32_t value);

protected:
    void Awake() override;
    void ShowSign();
    void ShrinkRender();

    engine::Ref<engine::Transform> render;
};

}  // namespace MOLVE::Game
