/*
 * Moves one pooled passenger by tween while it boards or walks, and by physics when it is thrown
 * off. SetScaleDestination and SetDestination share moveTween, and each kills the previous
 * movement before starting its own. OnEnable lets physics move the body through Wake; OnDisable
 * ends that life through Recycle, which drops the tween, the boarding mark and the flung state.
 * m_FlySerial ties a delayed return to the pool to the flight that asked for it.
 */
#include "bus/Passenger.h"

#include <cmath>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "framework/pool/ObjectPool.h"
#include "framework/timer/TimeHelp.h"
#include "framework/utils/Extend.h"
#include "framework/utils/Layer.h"
#include "fx/FXManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"

namespace {
constexpr float kGrowSeconds = 0.3f;
constexpr float kEndWalkSeconds = 1.0f;
constexpr int kPathResolution = 10;
constexpr float kLookAhead = 0.001f;
const engine::Vector3 kFlyUp{0.0f, 1000.0f, 0.0f};
constexpr float kFlyScatter = 500.0f;

// A missing store, body or deformer counts as no bulge.
float DeformOf(const PassengerContainer* store) {
    const CarBehaviour* body = store != nullptr ? store->Body() : nullptr;
    const CarDeformer* deformer = body != nullptr ? body->DeformBehaviour() : nullptr;
    return deformer != nullptr ? deformer->DeformValue() : 0.0f;
}
}  // namespace

void Passenger::Awake() {
    m_Body = gameObject().GetComponent<engine::Rigidbody>();
}

void Passenger::OnEnable() {
    Wake();
}

void Passenger::OnDisable() {
    Recycle();
}

void Passenger::Wake() {
    if (auto* body = m_Body.Get()) body->SetIsKinematic(false);
}

void Passenger::Recycle() {
    moveTween.Kill();
    moveTween = {};
    m_HasMoveTween = false;
    ++m_FlySerial;  // a pending return from an earlier flight must not touch this life
    if (m_Flung) {
        m_Flung = false;
        // Looks flung further than the body come back with it; nothing is made while shutting down.
        if (!FXManager::IsApplicationOut()) FXManager::Instance()->EndFling(transform());
    }
    busWaying = false;
    // Freezes rotation again after a flight lifted all constraints. Wake clears only the kinematic
    // state, so the freeze carries over into the next life.
    DisablePhysics();
    gameObject().SetLayer(Layer::Passenger);
}

void Passenger::DisablePhysics() {
    if (auto* body = m_Body.Get()) {
        body->SetIsKinematic(true);
        body->SetFreezeRotation(true);
    }
}

void Passenger::SetMoveTween(engine::Tween tween) {
    moveTween = tween;
    m_HasMoveTween = true;
}

void Passenger::SetScaleDestination(engine::Transform& parent, engine::Vector3 localPosition,
                                    const std::function<void()>& endAction) {
    // Stays set until the growth tween completes, although endAction runs before that tween
    // starts. A passenger can therefore already be listed aboard while CanPickable still refuses
    // it.
    busWaying = true;
    moveTween.Kill();
    engine::Transform& self = transform();
    self.SetLocalScale({0.0f, 0.0f, 0.0f});
    self.SetParent(&parent, false);
    self.SetLocalPosition(localPosition);
    if (endAction) endAction();
    SetMoveTween(engine::Tween::LocalScale(self, 1.0f, kGrowSeconds)
                     .SetEase(engine::Ease::OutBack)
                     .OnComplete([self = engine::Ref<Passenger>(this)] {
                         if (auto* p = self.Get()) p->busWaying = false;
                     }));
}

void Passenger::SetDestination(std::span<const engine::Vector3> localPositions, bool atLevelEnd) {
    moveTween.Kill();
    if (localPositions.empty()) return;
    engine::Transform& self = transform();
    float duration = kEndWalkSeconds;
    if (!atLevelEnd) {
        // The first leg runs from where the passenger stands now. From (0, 0, 0) through (0, 0, 3)
        // to (4, 0, 3) is 3 + 4 = 7 units, so the walk takes 1.4 seconds.
        float distance = glm::length(localPositions.front() - self.LocalPosition());
        for (std::size_t i = 1; i < localPositions.size(); ++i)
            distance += glm::length(localPositions[i] - localPositions[i - 1]);
        duration = distance / WalkSpeed;
    }
    SetMoveTween(
        engine::Tween::LocalPath(self, localPositions, duration, engine::PathType::Linear, kPathResolution)
            .SetLookAhead(kLookAhead)
            .OnUpdate([t = engine::Ref<engine::Transform>(&self)] {
                engine::Transform* walker = t.Get();
                if (walker == nullptr) return;
                // Only the heading about the vertical axis; walkers never lean.
                const float yaw = walker->EulerAngles().y;
                walker->SetRotation(engine::Quat::Euler(0.0f, yaw, 0.0f));
            }));
}

void Passenger::AddOnReachAction(std::function<void()> handler) {
    if (!handler) return;
    // Asks whether a movement was started in this life, not whether one is still running.
    if (!m_HasMoveTween) {
        handler();
        return;
    }
    moveTween.AddOnComplete(std::move(handler));
}

void Passenger::FlyDestory() {
    m_Flung = true;
    if (auto* fx = FXManager::Instance()) Extend::SetParent(&gameObject(), &fx->transform());
    if (auto* body = m_Body.Get()) {
        body->SetConstraints(engine::RigidbodyConstraints::None);
        body->SetIsKinematic(false);
        // The random part is at most 500 long, so the upward force stays between 500 and 1500 and
        // the throw always goes up.
        body->AddForce(kFlyUp + engine::Random::InsideUnitSphere() * kFlyScatter);
    }
    // If this flight takes serial 4 and the passenger is recycled early, Recycle makes it 5; the
    // call due two seconds after the throw then finds a mismatch and leaves the passenger alone.
    const std::uint32_t serial = ++m_FlySerial;
    TimeHelp::Delay(
        TimeHelp::Owner(this),
        [self = engine::Ref<Passenger>(this), serial] {
            Passenger* p = self.Get();
            // Taken back and handed out again since: that is someone else's passenger now.
            if (p == nullptr || p->m_FlySerial != serial || !p->gameObject().ActiveSelf()) return;
            MOLVE::Manager::ObjectPool::Instance()->Destory(p);
        },
        FlyRecycleDelay);
}

// Looks up the store and its bulge on each call; the overload below takes the bulge from a caller
// that already has it, as PassengerContainer::GameUpdate does for its whole list.
bool Passenger::IsInCollider(engine::Vector3 size) const {
    return IsInCollider(size, DeformOf(gameObject().GetComponentInParent<PassengerContainer>(true)));
}

bool Passenger::IsInCollider(engine::Vector3 size, float deformValue) const {
    const engine::Vector3 p = transform().LocalPosition();
    const float d = deformValue;
    // The bulge widens only x, by half its value on each side: a 3 x 5.5 box with a bulge of 1
    // reaches 2 in x and 2.75 in z. Height is not tested, and a passenger exactly on the edge is
    // inside.
    const float halfX = size.x * 0.5f + d * 0.5f;
    const float halfZ = size.z * 0.5f;
    return p.x >= -halfX && p.x <= halfX && p.z >= -halfZ && p.z <= halfZ;
}

bool Passenger::CanPickable() const {
    return !moveTween.IsActive() && !busWaying;
}

CROWDBUS_REGISTER_COMPONENT(Passenger)
