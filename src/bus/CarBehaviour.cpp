/*
 * Holds the bus body's width and length, derives the room from them and animates the drawn body,
 * the load walls and the doors. Upgrade callbacks and ResetBehaviour both go through SetWidth and
 * SetLength, which clamp the value, rebuild m_Size, restart the body's scale tween and then tell
 * the size listeners. Upgrade handlers are held from Start until a disable, and picked up again on
 * the next enable. The deformer and the door map are filled in Awake, so door and bulge calls
 * depend on it having run.
 */
#include "bus/CarBehaviour.h"

#include <algorithm>

#include "bus/CarDeformer.h"
#include "bus/DoorBehaviour.h"
#include "economy/UpgradeManager.h"
#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace {
constexpr float kScaleSeconds = 0.3f;
constexpr float kDoorSpread = 0.6f;

using MOLVE::Manager::UpgradeManager;
using MOLVE::Manager::UpgradeType;
}  // namespace

void CarBehaviour::Awake() {
    // The content set the range values; the smallest footprint may already be known.
    m_Size = m_Size.WithWidth(Width()).WithLength(Length());
    m_DeformBehaviour = gameObject().GetComponent<CarDeformer>();
    std::vector<DoorBehaviour*> found;
    gameObject().GetComponentsInChildren<DoorBehaviour>(found, true);
    // The first door found for a side is kept; a later one is reported and stays out of the map,
    // so OpenCarDoor does not move it.
    for (DoorBehaviour* door : found) {
        if (doors.contains(door->side)) {
            Extend::Error("CarBehaviour: a second door for one side on " + gameObject().Name());
            continue;
        }
        doors.emplace(door->side, engine::Ref<DoorBehaviour>(door));
    }
}

void CarBehaviour::Start() {
    m_Started = true;
    RegisterUpgrades();
}

void CarBehaviour::OnEnable() {
    // Re-enabled after a disable dropped the upgrade handlers: pick them up again.
    if (m_Started) RegisterUpgrades();
}

void CarBehaviour::OnDisable() {
    RemoveUpgrades();
}

// The flag keeps Start and OnEnable from adding the handlers twice. They are stored as members
// because RemoveUpgrades passes the same two back, and each checks its reference to the body
// before calling it.
void CarBehaviour::RegisterUpgrades() {
    if (m_UpgradesRegistered) return;
    m_UpgradesRegistered = true;
    const engine::Ref<CarBehaviour> self(this);
    m_WidthHandler = [self](MOLVE::Manager::UpgradeBase& upgrade) {
        if (auto* body = self.Get()) body->OnWidthUpgrade(upgrade);
    };
    m_LengthHandler = [self](MOLVE::Manager::UpgradeBase& upgrade) {
        if (auto* body = self.Get()) body->OnLengthUpgrade(upgrade);
    };
    UpgradeManager::Instance()->RegistUpgradeCallback(UpgradeType::Width, m_WidthHandler);
    UpgradeManager::Instance()->RegistUpgradeCallback(UpgradeType::Length, m_LengthHandler);
}

void CarBehaviour::RemoveUpgrades() {
    if (!m_UpgradesRegistered) return;
    m_UpgradesRegistered = false;
    UpgradeManager::Instance()->RemoveUpgradeCallback(UpgradeType::Width, m_WidthHandler);
    UpgradeManager::Instance()->RemoveUpgradeCallback(UpgradeType::Length, m_LengthHandler);
}

void CarBehaviour::OnWidthUpgrade(MOLVE::Manager::UpgradeBase& upgrade) {
    SetWidth(upgrade.value());
}

void CarBehaviour::OnLengthUpgrade(MOLVE::Manager::UpgradeBase& upgrade) {
    SetLength(upgrade.value());
}

// Width() is read back after SetValue so that m_Size gets the clamped figure: with a range of 0 to
// 1, a value of 1.4 is counted as 1. m_Size is rebuilt before UpdateCarSize because a listener
// called from there may read Size().
void CarBehaviour::SetWidth(float value) {
    widthRange.SetValue(value);
    m_Size = m_Size.WithWidth(Width());
    UpdateCarSize();
}

void CarBehaviour::SetLength(float value) {
    lengthRange.SetValue(value);
    m_Size = m_Size.WithLength(Length());
    UpdateCarSize();
}

// Changes only the room that Size() reports; no tween is started and no listener is called.
void CarBehaviour::SetSmallestFootprint(float x, float z) {
    m_Size = BusSize(Width(), Length(), x, z);
}

void CarBehaviour::UpdateCarSize() {
    const CarDeformer* deformer = DeformBehaviour();
    UpdateCarSize(deformer != nullptr ? deformer->DeformValue() : 0.0f);
    const engine::Vector3 size{Width(), 1.0f, Length()};
    onSizeChange.Invoke(size);
}

engine::Vector3 CarBehaviour::BodyScale(float deformValue) const {
    // A bulging body is drawn narrower and shorter to leave room for the bulge; length counts half.
    const float x = Width() - 0.6f * deformValue;
    const float z = 0.5f * Length() - 0.4f * deformValue;
    // At width 1 and length 1 the scale is (2, 1, 1.5) without a bulge and (1.4, 1, 1.1) with a
    // bulge of 1. The lower limits matter on a small bus: at size 0 and bulge 1 the sums are -0.6
    // and -0.4, held to -0.2 and -0.3, which gives (0.8, 1, 0.7).
    return {1.0f + engine::Mathf::Clamp(x, -0.2f, 1.0f), 1.0f, 1.0f + engine::Mathf::Clamp(z, -0.3f, 1.0f)};
}

void CarBehaviour::UpdateCarSize(float deformValue) {
    if (engine::Transform* hold = holdTrans.Get()) {
        const engine::Vector3 target = BodyScale(0.0f);
        // m_HoldTarget starts at -1 on each axis, which BodyScale cannot return, so the first call
        // starts a tween. Later calls that change only the bulge leave the walls' tween running.
        if (target != m_HoldTarget) {
            m_HoldTarget = target;
            holdTween.Kill();
            holdTween = engine::Tween::LocalScale(hold, target, kScaleSeconds);
        }
    }
    scaleTween.Kill();
    engine::Transform* node = scaleTrans.Get();
    if (node == nullptr) return;
    scaleTween = engine::Tween::LocalScale(node, BodyScale(deformValue), kScaleSeconds);
}

int CarBehaviour::RegistOnSizeChange(SizeHandler handler) {
    if (!handler) return 0;
    const int token = onSizeChange.Add(std::move(handler));
    // Only the new listener gets this call. Its y of 0 tells it apart from a real change, which
    // carries 1 there.
    onSizeChange.InvokeOne(token, {0.0f, 0.0f, 0.0f});
    return token;
}

void CarBehaviour::RemoveOnSizeChange(int token) {
    onSizeChange.Remove(token);
}

DoorBehaviour* CarBehaviour::GetDoor(Side side) const {
    const auto it = doors.find(side);
    return it != doors.end() ? it->second.Get() : nullptr;
}

void CarBehaviour::OpenCarDoor(bool open, Side side) {
    if (side == Side::None) {
        for (auto& [doorSide, ref] : doors)
            if (DoorBehaviour* door = ref.Get()) door->SetOpen(open);
        return;
    }
    DoorBehaviour* door = GetDoor(side);
    if (door == nullptr) {
        Extend::Error("CarBehaviour: no door on that side of " + gameObject().Name());
        return;
    }
    door->SetOpen(open);
}

// Side::None picks the left or right door at random. The point is spread up to 0.6 either way
// along z so that people do not all use one spot. With no door on that side the error is logged
// and the bus's own position stands in.
engine::Vector3 CarBehaviour::GetDoorPosition(Side side) {
    if (side == Side::None) side = engine::Random::Range(0, 2) == 0 ? Side::Left : Side::Right;
    const DoorBehaviour* door = GetDoor(side);
    const engine::Vector3 along{0.0f, 0.0f, engine::Random::Range(-kDoorSpread, kDoorSpread)};
    if (door == nullptr) {
        Extend::Error("CarBehaviour: no door on that side of " + gameObject().Name());
        return transform().Position() + along;
    }
    return door->DoorPosition() + along;
}

void CarBehaviour::ResetBehaviour() {
    auto* upgrades = UpgradeManager::Instance();
    // The size listeners are called twice here, first with the new width and the old length, then
    // with both new values.
    SetWidth(upgrades->GetUpgradeValue(UpgradeType::Width));
    SetLength(upgrades->GetUpgradeValue(UpgradeType::Length));
    if (CarDeformer* deformer = DeformBehaviour()) deformer->SetDeformValue(0.0f);
    for (auto& [side, ref] : doors)
        if (DoorBehaviour* door = ref.Get()) door->ResetDoorState();
}

CROWDBUS_REGISTER_COMPONENT(CarBehaviour, CROWDBUS_FIELD(CarBehaviour, widthRange),
                            CROWDBUS_FIELD(CarBehaviour, lengthRange),
                            CROWDBUS_FIELD(CarBehaviour, scaleTrans), CROWDBUS_FIELD(CarBehaviour, holdTrans))
