#pragma once

#include <functional>
#include <map>

#include "bus/BusSize.h"
#include "bus/CarDeformer.h"
#include "bus/DoorBehaviour.h"
#include "bus/Side.h"
#include "framework/config/FloatRange.h"
#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace MOLVE::Manager {
class UpgradeBase;
}

// The visible bus: its size (0 smallest, 1 full size), bulge, doors and the size listeners.
class CarBehaviour final : public engine::Component {
public:
    using SizeHandler = std::function<void(engine::Vector3)>;

    float Width() const { return widthRange.value; }
    // Clamped into widthRange; always re-animates and notifies, even for the same value.
    void SetWidth(float value);
    float Length() const { return lengthRange.value; }
    void SetLength(float value);
    // The room the current width and length give; follows every change of either.
    const BusSize& Size() const { return m_Size; }
    // The contact box's footprint at width and length 0, which the room is counted from.
    void SetSmallestFootprint(float x, float z);

    CarDeformer* DeformBehaviour() const { return m_DeformBehaviour.Get(); }

    // Re-animates the body's scale for the current size and the given bulge.
    void UpdateCarSize(float deformValue);
    // Adds a listener of (width, 1, length) and calls it at once with (0, 0, 0); returns a token.
    int RegistOnSizeChange(SizeHandler handler);
    void RemoveOnSizeChange(int token);

    void OpenCarDoor(bool open, Side side);
    engine::Vector3 GetDoorPosition(Side side);
    DoorBehaviour* GetDoor(Side side) const;

    // Size from the upgrades, no bulge, doors closed.
    void ResetBehaviour();

    engine::Tween ScaleTween() const { return scaleTween; }

    // Serialised (editor) fields.
    FloatRange widthRange{0.0f, 1.0f, 0.0f};
    FloatRange lengthRange{0.0f, 1.0f, 0.0f};
    engine::Ref<engine::Transform> scaleTrans;
    // The walls that hold the load: they follow the bus's width and length but not the bulge,
    // so the load is not squeezed (and woken) every time a boarding changes the bulge.
    engine::Ref<engine::Transform> holdTrans;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateCarSize();
    engine::Vector3 BodyScale(float deformValue) const;
    void RegisterUpgrades();
    void RemoveUpgrades();
    void OnWidthUpgrade(MOLVE::Manager::UpgradeBase& upgrade);
    void OnLengthUpgrade(MOLVE::Manager::UpgradeBase& upgrade);

    engine::Ref<CarDeformer> m_DeformBehaviour;
    BusSize m_Size;
    std::map<Side, engine::Ref<DoorBehaviour>> doors;
    engine::Tween scaleTween;
    engine::Tween holdTween;
    engine::Vector3 m_HoldTarget{-1.0f, -1.0f, -1.0f};
    // A listener may register another one while it runs; that one hears the same change.
    engine::Delegate<engine::Vector3> onSizeChange{engine::DelegateMode::Growing};
    bool m_Started = false;
    bool m_UpgradesRegistered = false;
    std::function<void(MOLVE::Manager::UpgradeBase&)> m_WidthHandler;
    std::function<void(MOLVE::Manager::UpgradeBase&)> m_LengthHandler;
};
