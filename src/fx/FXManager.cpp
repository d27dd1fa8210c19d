#include "fx/FXManager.h"

#include <cmath>

#include "framework/pool/ObjectPool.h"
#include "framework/timer/TimeHelp.h"
#include "platform/core/Fields.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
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

void FXManager::Awake() {
    MonoSingleton::Awake();
    m_Flings.reserve(kMaxFlings);
}

engine::Vector3 FXManager::FlingOffset(const engine::Vector3& away, float seconds, float elapsed) {
    if (seconds <= 0.0f || elapsed >= seconds) return away;
    if (elapsed <= 0.0f) return {0.0f, 0.0f, 0.0f};
    const float u = 1.0f - elapsed / seconds;
    return away * (1.0f - u * u * u);
}

void FXManager::Shift(engine::Transform& body, const engine::Vector3& localDelta) {
    for (int i = 0; i < body.ChildCount(); ++i) {
        engine::Transform* child = body.GetChild(i);
        child->SetLocalPosition(child->LocalPosition() + localDelta);
    }
}

void FXManager::Place(Flight& flight) {
    engine::Transform* body = flight.body.Get();
    if (body == nullptr) return;
    // The body tumbles: the world-space offset is turned into its current local space each frame.
    engine::Vector3 local =
        body->InverseTransformDirection(FlingOffset(flight.away, flight.seconds, flight.elapsed));
    const engine::Vector3 scale = body->LossyScale();
    for (int axis = 0; axis < 3; ++axis)
        local[axis] = std::fabs(scale[axis]) > 1e-4f ? local[axis] / scale[axis] : 0.0f;
    Shift(*body, local - flight.applied);
    flight.applied = local;
}

void FXManager::Fling(engine::Transform& body, const engine::Vector3& away, float seconds) {
    for (Flight& flight : m_Flings) {
        if (flight.body.Get() != &body) continue;
        flight.away = away;
        flight.seconds = seconds;
        flight.elapsed = 0.0f;
        Place(flight);
        return;
    }
    if (m_Flings.size() >= kMaxFlings) return;
    m_Flings.push_back({engine::Ref<engine::Transform>(&body), away, seconds, 0.0f, {0.0f, 0.0f, 0.0f}});
}

void FXManager::EndFling(engine::Transform& body) {
    for (std::size_t i = 0; i < m_Flings.size(); ++i) {
        if (m_Flings[i].body.Get() != &body) continue;
        Shift(body, -m_Flings[i].applied);
        m_Flings[i] = m_Flings.back();
        m_Flings.pop_back();
        return;
    }
}

void FXManager::Update() {
    const float dt = engine::Time::deltaTime();
    for (std::size_t i = 0; i < m_Flings.size();) {
        Flight& flight = m_Flings[i];
        if (flight.body.Get() == nullptr) {
            m_Flings[i] = m_Flings.back();
            m_Flings.pop_back();
            continue;
        }
        flight.elapsed += dt;
        Place(flight);
        ++i;
    }
}

CROWDBUS_REGISTER_COMPONENT(FXManager, CROWDBUS_FIELD(FXManager, ConfettiBlastRainbow),
                            CROWDBUS_FIELD(FXManager, LevelUpFX), CROWDBUS_FIELD(FXManager, ItemHitFX),
                            CROWDBUS_FIELD(FXManager, SmokeFX), CROWDBUS_FIELD(FXManager, PassengerFX),
                            CROWDBUS_FIELD(FXManager, PassengerCollectionFX))
