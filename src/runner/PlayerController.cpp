/*
 * Drives the bus along the road and keeps its contact box, smoke and bulge in step with its size
 * and load. Initialize gathers the components and starting values; Start then subscribes to size
 * and passenger count changes, which both lead to RecalculateDeformValue. The Add and Mul methods
 * change the body's size, and SetDeltaPosition moves the steering target. While moveable is set,
 * Update eases speed and position towards their targets. ResetPlayer returns motion, load and body
 * to their starting state.
 */
#include "runner/PlayerController.h"

#include <algorithm>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "flow/events/AbstractGameEvent.h"
#include "framework/utils/Extend.h"
#include "framework/utils/Layer.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "runner/GameManager.h"

namespace Korvane::Runner {

namespace {
constexpr float kSlowSpeed = 5.0f;
constexpr float kMediumSpeed = 10.0f;
constexpr float kFastSpeed = 20.0f;
constexpr float kEndDriftFactor = 0.25f;
constexpr float kPushRate = 3.0f;
constexpr int kLayerCount = 32;
}  // namespace

void PlayerController::Awake() {
    if (PlayerController* existing = s_Instance.Get(); existing != nullptr && existing != this) {
        engine::Destroy(&gameObject());
        return;
    }
    s_Instance = this;
    Initialize();
}

void PlayerController::OnDestroy() {
    // Only the registered controller clears the slot, so destroying a duplicate leaves the live
    // one registered.
    if (s_Instance.Get() == this) s_Instance = engine::Ref<PlayerController>();
}

void PlayerController::Initialize() {
    engine::Transform& t = transform();
    m_Transform = &t;
    m_StartPosition = t.Position();
    m_DefaultScale = m_Scale = m_TargetScale = t.LocalScale();

    m_BusBehaviour = gameObject().GetComponentInChildren<CarBehaviour>(true);
    m_Container = gameObject().GetComponentInChildren<PassengerContainer>(true);
    m_ColliderBox = gameObject().GetComponent<engine::BoxCollider>();
    smoke = gameObject().GetComponentInChildren<engine::ParticleSystem>(true);

    m_Speed = 0.0f;
    m_TargetSpeed = GetDefaultSpeed();

    if (const engine::BoxCollider* box = m_ColliderBox.Get()) {
        const engine::Vector3 s = box->Size();
        originColliderSize = s;
        // How far the box can grow on each axis, from its size at creation to its full size. The
        // height cancels out to 0.
        colliderOffset = engine::Vector3{FullColliderWidth, s.y, FullColliderLength} - s;
        // The body counts its room on the same box, grown the same way.
        if (CarBehaviour* body = m_BusBehaviour.Get()) body->SetSmallestFootprint(s.x, s.z);
    }
    if (PassengerContainer* store = m_Container.Get()) store->SetBody(m_BusBehaviour.Get());
    if (const engine::ParticleSystem* fx = smoke.Get()) {
        smokeOriginPosition = fx->transform().LocalPosition();
        smokeOffset = FullSmokePosition() - smokeOriginPosition;
    }

    // The bus's walls hold its own load and nothing else; the contact box has no business with
    // passengers already aboard.
    for (int layer = 0; layer < kLayerCount; ++layer)
        engine::Physics::IgnoreLayerCollision(BusWallLayer, layer, layer != Layer::OnBus);
    engine::Physics::IgnoreLayerCollision(Layer::Player, Layer::OnBus, true);
    m_Initialized = true;
}

void PlayerController::Start() {
    // A duplicate turned away in Awake never ran Initialize and must not subscribe.
    if (!m_Initialized) return;
    // The callbacks hold this reference instead of a bare pointer, so one that arrives after the
    // controller is destroyed finds null and does nothing.
    const engine::Ref<PlayerController> self(this);
    if (CarBehaviour* body = BusBehaviour())
        m_SizeToken = body->RegistOnSizeChange([self](engine::Vector3 size) {
            if (auto* player = self.Get()) player->OnSizeChange(size);
        });
    if (PassengerContainer* store = Container())
        store->RegistOnPassengerCountChange([self] {
            if (auto* player = self.Get()) player->RecalculateDeformValue();
        });
}

void PlayerController::OnSizeChange(engine::Vector3 size) {
    if (engine::BoxCollider* box = ColliderBox()) {
        // Grown as the body counts its room, from the box's size at creation to its full size.
        const BusSize grown(size.x, size.z, originColliderSize.x, originColliderSize.z);
        box->SetSize({grown.FootprintX(), originColliderSize.y, grown.FootprintZ()});
    }
    if (engine::ParticleSystem* fx = Smoke()) {
        // The smoke moves with the size: at 0 it sits at its original place, at 0.5 half way along
        // the offset and at 1 at the full bus's position. Its height does not change.
        const engine::Vector3 moved{size.x * smokeOffset.x, 0.0f, size.z * smokeOffset.z};
        fx->transform().SetLocalPosition(smokeOriginPosition + moved);
    }
    RecalculateDeformValue();
}

void PlayerController::RecalculateDeformValue() {
    PassengerContainer* store = Container();
    CarBehaviour* body = BusBehaviour();
    if (store == nullptr || body == nullptr) return;
    store->RecalculateStandPositions(body->Size());
    CarDeformer* deformer = body->DeformBehaviour();
    if (deformer == nullptr) {
        // Without a deformer the body still gets its size update, with no bulge.
        body->UpdateCarSize(0.0f);
        return;
    }
    // With no room counted, the deformer keeps its last value, which is still passed on below.
    if (store->MaxRoomCount() != 0) {
        // Only passengers beyond the normal room make the bus bulge. With room for 20, 5 extra
        // places and 22 aboard, the overflow is 2, so a range of 0 to 100 gives 40. A bus that is
        // not over its room gets the low end.
        const std::int32_t overflow = std::max(store->PassengerCount() - store->MaxRoomCount(), 0);
        const float low = deformer->DeformMinValue();
        const float high = deformer->DeformMaxValue();
        // No extra places at all: any overflow is as full as the bus gets.
        const float deform = store->AddCount() > 0 ? low + (high - low) * static_cast<float>(overflow) /
                                                               static_cast<float>(store->AddCount())
                                                   : (overflow > 0 ? high : low);
        deformer->SetDeformValue(deform);
    }
    body->UpdateCarSize(deformer->DeformValue());
}

float PlayerController::GetDefaultSpeed() const {
    switch (m_PlayerSpeed) {
        case PlayerSpeedPreset::Slow:
            return kSlowSpeed;
        case PlayerSpeedPreset::Medium:
            return kMediumSpeed;
        case PlayerSpeedPreset::Fast:
            return kFastSpeed;
        // Any preset other than the three above uses the custom speed.
        default:
            return m_CustomPlayerSpeed;
    }
}

void PlayerController::ResetSpeed() {
    m_Speed = 0.0f;
    m_TargetSpeed = GetDefaultSpeed();
}

void PlayerController::AdjustSpeed(float speed) {
    // Only the target changes; EaseSpeed brings the real speed there over the next frames. The
    // target stops at 0, so 10 adjusted by -15 gives 0 and the bus never drives backwards.
    const float sum = m_TargetSpeed + speed;
    m_TargetSpeed = sum > 0.0f ? sum : 0.0f;
}

void PlayerController::ResetScale() {
    m_Scale = m_TargetScale = m_DefaultScale;
}

void PlayerController::AdjustScale(float scale) {
    m_TargetScale += engine::Vector3{scale, scale, scale};
    // Each axis is held at the minimum on its own, so repeated shrinking cannot reach zero or turn
    // the scale negative.
    m_TargetScale = glm::max(m_TargetScale, engine::Vector3{k_MinimumScale, k_MinimumScale, k_MinimumScale});
}

void PlayerController::AddLength(float value) {
    if (CarBehaviour* body = BusBehaviour()) body->SetLength(body->Length() + value);
}

void PlayerController::AddWidth(float value) {
    if (CarBehaviour* body = BusBehaviour()) body->SetWidth(body->Width() + value);
}

void PlayerController::MulLength(float value) {
    CarBehaviour* body = BusBehaviour();
    if (body == nullptr) return;
    body->SetLength(body->Length() * value);
    // A multiplying gate must still lift a bus of size 0.
    if (value > 1.0f && body->Length() < k_MinimumScale) body->SetLength(body->Length() + k_MinimumScale);
}

void PlayerController::MulWidth(float value) {
    CarBehaviour* body = BusBehaviour();
    if (body == nullptr) return;
    body->SetWidth(body->Width() * value);
    // Works as in MulLength: a width of 0 times 3 is still 0, so the minimum is added. A factor of
    // 1 or less skips this, which lets a dividing gate leave the bus below the minimum.
    if (value > 1.0f && body->Width() < k_MinimumScale) body->SetWidth(body->Width() + k_MinimumScale);
}

engine::Vector3 PlayerController::GetPlayerTop() const {
    const engine::Transform& t = transform();
    // Adds only the height gained by scaling, along the object's own up axis. A start height of 2
    // at scale 1.5 gives 2 * 1.5 - 2 = 1, and a scale of 1 gives the position itself.
    return t.Position() + t.Up() * (m_StartHeight * m_Scale.y - m_StartHeight);
}

void PlayerController::ResetPlayer() {
    engine::Transform& t = transform();
    t.SetPosition(m_StartPosition);
    m_TargetPosition = 0.0f;
    m_XPos = 0.0f;
    // Update writes the position from m_XPos and m_ZPos, not from the transform, so without this
    // the first moving frame would throw the bus back to its old distance.
    m_ZPos = m_StartPosition.z;
    m_LastPosition = m_StartPosition;
    m_HasInput = false;
    m_Speed = 0.0f;
    m_TargetSpeed = GetDefaultSpeed();
    m_Scale = m_TargetScale = m_DefaultScale;
    if (PassengerContainer* store = Container()) store->ClearPassengers();
    if (CarBehaviour* body = BusBehaviour()) body->ResetBehaviour();
    // The bus stays where it is until something sets moveable again.
    moveable = false;
    m_EndForward = false;
}

void PlayerController::PlaySmoke() {
    engine::ParticleSystem* fx = Smoke();
    if (fx == nullptr) return;
    // Play and Stop are called only when the state has to change, so repeated calls do not restart
    // a running effect.
    if (moveable) {
        if (!fx->isPlaying()) fx->Play();
    } else if (fx->isPlaying()) {
        fx->Stop();
    }
}

void PlayerController::SetDeltaPosition(float normalizedDeltaPosition) {
    // This only logs; with a limit of 0 the clamp below holds the target at 0.
    if (m_MaxXPosition == 0.0f)
        Extend::Error(
            "Player cannot move because SetMaxXPosition has never been called or Level Width is 0. If you "
            "are "
            "in the LevelEditor scene, ensure a level has been loaded in the LevelEditor Window!");
    // The limit is half the road, hence the factor 2: an input of 1 spans the road from edge to
    // edge. With a limit of 2.5, an input of 0.1 moves the target by 0.5.
    m_TargetPosition = engine::Mathf::Clamp(
        m_TargetPosition + 2.0f * m_MaxXPosition * normalizedDeltaPosition, -m_MaxXPosition, m_MaxXPosition);
    m_HasInput = true;
}

void PlayerController::EaseSpeed(float dt) {
    // The min and max stop the speed exactly on the target. At speed 9.9, target 10, acceleration
    // 10 and a frame of 0.02 s, the sum 10.1 is held at 10.
    if (m_AutoMoveForward || m_HasInput) {
        if (m_Speed > m_TargetSpeed)
            m_Speed = std::max(m_Speed - dt * m_DecelerationSpeed, m_TargetSpeed);
        else if (m_Speed < m_TargetSpeed)
            m_Speed = std::min(m_Speed + dt * m_AccelerationSpeed, m_TargetSpeed);
        return;
    }
    // With neither automatic driving nor input, the bus brakes to a standstill whatever its target
    // speed.
    m_Speed = std::max(m_Speed - dt * m_DecelerationSpeed, 0.0f);
}

void PlayerController::Update() {
    // Comes before the moveable check so that the count display also hears about a bus that is
    // standing still.
    if (PassengerContainer* store = Container()) store->ShowCount(moveable);
    if (!moveable) return;
    const float dt = engine::Time::deltaTime();
    EaseSpeed(dt);
    // The distance driven this frame also scales the sideways motion, so a bus at speed 0 cannot
    // slide across the road.
    const float step = dt * m_Speed;
    engine::Transform& t = transform();

    // On the final stretch the bus drifts towards EndXPosition and steering input is ignored.
    if (m_EndForward) {
        if (!engine::Mathf::Approximately(t.Position().x, EndXPosition))
            m_XPos =
                engine::Mathf::Lerp(m_XPos, EndXPosition, engine::Mathf::Clamp01(step * kEndDriftFactor));
        const PassengerContainer* store = Container();
        if (store != nullptr && store->PassengerCount() == 0) {
            if (const GameManager* game = GameManager::Instance())
                if (Korvane::Core::AbstractGameEvent* win = game->WinEvent()) win->Raise();
            // Returns before the position is written, so the emptied bus does not advance in this
            // frame.
            return;
        }
    }

    m_ZPos += step;

    if (m_HasInput && !m_EndForward) {
        // Serves both as the share of the remaining gap to close and as the largest sideways move.
        // With h at 0.1 and the target 2 away, the share gives 0.2 and the clamp cuts it to 0.1;
        // once the target is nearer than 1, the share is the smaller and the bus eases in.
        const float h = step * m_HorizontalSpeedFactor;
        float d = engine::Mathf::Lerp(m_XPos, m_TargetPosition, engine::Mathf::Clamp01(h)) - m_XPos;
        d = engine::Mathf::Clamp(d, -h, h);
        m_XPos += d;
    }

    // Height comes from the transform, so other code may change it, but an x or z set from outside
    // is overwritten here.
    const engine::Vector3 position{m_XPos, t.Position().y, m_ZPos};
    t.SetPosition(position);
    m_LastPosition = position;
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().Layer() != Layer::Passenger) return;
    PassengerContainer* store = Container();
    // A passenger met while the store is not available is not taken aboard; OnTriggerStay then
    // pushes it aside.
    if (store == nullptr || !store->Available()) return;
    Passenger* passenger = other.gameObject().GetComponent<Passenger>();
    // The collider may sit on a child of the object that carries the Passenger component.
    if (passenger == nullptr) passenger = other.gameObject().GetComponentInParent<Passenger>();
    if (passenger != nullptr) store->AddPassenger(*passenger);
}

void PlayerController::OnTriggerStay(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (object.Layer() != Layer::Passenger) return;
    engine::Transform& pt = object.transform();
    const engine::Vector3 position = pt.Position();
    // Pushes away from the bus's centre; a passenger exactly level with it goes towards negative
    // x.
    const float direction = position.x <= transform().Position().x ? -1.0f : 1.0f;
    const engine::Vector3 aside = position + engine::Vector3{direction, 0.0f, 0.0f};
    // The goal is one unit aside, so a frame of 0.02 s moves the passenger 3 * 0.02 = 0.06. The
    // clamp keeps a long frame from pushing it more than that one unit.
    pt.SetPosition(
        engine::Mathf::Lerp(position, aside, engine::Mathf::Clamp01(kPushRate * engine::Time::deltaTime())));
}

}  // namespace Korvane::Runner

using Korvane::Runner::PlayerController;
// The steering limit is not among these fields because it follows from the level's width, through
// SetMaxXPosition.
CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::PlayerController,
                            CROWDBUS_FIELD(PlayerController, m_PlayerSpeed),
                            CROWDBUS_FIELD(PlayerController, m_CustomPlayerSpeed),
                            CROWDBUS_FIELD(PlayerController, m_AccelerationSpeed),
                            CROWDBUS_FIELD(PlayerController, m_DecelerationSpeed),
                            CROWDBUS_FIELD(PlayerController, m_HorizontalSpeedFactor),
                            CROWDBUS_FIELD(PlayerController, m_AutoMoveForward))
