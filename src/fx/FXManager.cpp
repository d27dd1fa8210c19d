#include "fx/FXManager.h"

#include "framework/pool/ObjectPool.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/Fields.h"
#include "platform/render/ParticleSystem.h"

engine::GameObject* FXManager::CreateFX(const engine::GameObject* originFX, const engine::Vector3& position) {
    if (originFX == nullptr) return nullptr;
    engine::GameObject* fx = MOLVE::Manager::ObjectPool::Instance()->Instantiate(
        *originFX, position, originFX->transform().Rotation());
    if (fx == nullptr) return nullptr;
    const engine::ParticleSystem* particles = fx->GetComponentInChildren<engine::ParticleSystem>();
    const float duration = particles != nullptr ? particles->main.duration : 0.0f;
    // The timer outlives nothing it should not touch: it is skipped once the effect is gone, and an
    // instance recycled and played again meanwhile is left to its new play.
    const int play = particles != nullptr ? particles->PlayCount() : 0;
    engine::Ref<engine::GameObject> instance(fx);
    engine::Ref<FXManager> self(this);
    TimeHelp::Delay(
        engine::Ref<engine::Object>(fx),
        [self, instance, play] {
            engine::GameObject* target = instance.Get();
            FXManager* manager = self.Get();
            if (target == nullptr || manager == nullptr || !target->ActiveSelf()) return;
            const auto* p = target->GetComponentInChildren<engine::ParticleSystem>();
            if (p != nullptr && p->PlayCount() != play) return;
            manager->RecycleFX(target);
        },
        duration);
    return fx;
}

void FXManager::RecycleFX(engine::GameObject* fx) {
    if (fx != nullptr) MOLVE::Manager::ObjectPool::Instance()->Destory(fx);
}

engine::GameObject* FXManager::PlaySmokeFX(engine::Transform& trans) {
    const engine::GameObject* origin = SmokeFX.Get();
    if (origin == nullptr) return nullptr;
    engine::GameObject* smoke = MOLVE::Manager::ObjectPool::Instance()->Instantiate(*origin, &trans);
    if (smoke == nullptr) return nullptr;
    smoke->transform().SetLocalPosition({0, 0, 0});
    smoke->transform().SetLocalRotation(origin->transform().Rotation());
    return smoke;
}

CROWDBUS_REGISTER_COMPONENT(FXManager, CROWDBUS_FIELD(FXManager, ConfettiBlastRainbow),
                            CROWDBUS_FIELD(FXManager, LevelUpFX), CROWDBUS_FIELD(FXManager, ItemHitFX),
                            CROWDBUS_FIELD(FXManager, SmokeFX), CROWDBUS_FIELD(FXManager, PassengerFX),
                            CROWDBUS_FIELD(FXManager, PassengerCollectionFX))
