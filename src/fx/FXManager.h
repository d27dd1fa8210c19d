#pragma once

#include <vector>

#include "framework/singleton/MonoSingleton.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"

// One-shot particle effects from the pool, each returned to it once its particle duration has
// passed. Its object is also the parent of passengers flying off the bus, whose looks it can fling
// further than their bodies fly.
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

    // Carries the children of `body` (its looks) `away`, in world units, over `seconds`, easing
    // out, and holds them there, while the body itself flies on untouched: what the physics does
    // stays as it was. EndFling puts the looks back (a recycled passenger must come back whole).
    // At most kMaxFlings at once; a fling beyond that is left out.
    static constexpr std::size_t kMaxFlings = 256;
    void Fling(engine::Transform& body, const engine::Vector3& away, float seconds);
    void EndFling(engine::Transform& body);
    std::size_t FlingCount() const { return m_Flings.size(); }
    // Where looks flung `away` over `seconds` are, `elapsed` seconds in.
    static engine::Vector3 FlingOffset(const engine::Vector3& away, float seconds, float elapsed);

    void Update() override;

protected:
    void Awake() override;

private:
    struct Flight {
        engine::Ref<engine::Transform> body;
        engine::Vector3 away{0.0f, 0.0f, 0.0f};
        float seconds = 0.0f;
        float elapsed = 0.0f;
        engine::Vector3 applied{0.0f, 0.0f, 0.0f};  // in the body's local space, on every child
    };
    static void Shift(engine::Transform& body, const engine::Vector3& localDelta);
    void Place(Flight& flight);

    std::vector<Flight> m_Flings;  // kept: reserved once, never grown in play
};
