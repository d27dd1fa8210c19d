#pragma once

#include "framework/singleton/MonoSingleton.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"

// One-shot particle effects from the pool, each returned to it once its particle duration has
// passed. Its object is also the parent of passengers flying off the bus.
class FXManager final : public MOLVE::Manager::MonoSingleton<FXManager> {
public:
    engine::Ref<engine::GameObject> ConfettiBlastRainbow;
    engine::Ref<engine::GameObject> LevelUpFX;
    engine::Ref<engine::GameObject> ItemHitFX;
    engine::Ref<engine::GameObject> SmokeFX;
    engine::Ref<engine::GameObject> PassengerFX;
    engine::Ref<engine::GameObject> PassengerCollectionFX;

    engine::GameObject* CreateFX(const engine::GameObject* originFX, const engine::Vector3& position);
    void RecycleFX(engine::GameObject* fx);

    void PlayConfettiBlastRainbowFX(const engine::Vector3& position) {
        CreateFX(ConfettiBlastRainbow.Get(), position);
    }
    void PlayLevelUpFX(const engine::Vector3& position) { CreateFX(LevelUpFX.Get(), position); }
    void PlayItemHitFX(const engine::Vector3& position) { CreateFX(ItemHitFX.Get(), position); }
    void PlayPassengerExplodsionFX(const engine::Vector3& position) { CreateFX(PassengerFX.Get(), position); }
    void PlayPassengerCollectionFX(const engine::Vector3& position) {
        CreateFX(PassengerCollectionFX.Get(), position);
    }
    // Attached to `trans`; not recycled by itself (the caller owns it).
    engine::GameObject* PlaySmokeFX(engine::Transform& trans);
};
