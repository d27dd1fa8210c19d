#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Delegate.h"

namespace MOLVE::Manager {

// One permanent upgrade: a level kept on the device under ID, and the value and next price that
// follow from it.
class UpgradeBase {
public:
    using Callback = std::function<void(UpgradeBase&)>;

    virtual ~UpgradeBase() = default;
    UpgradeBase(const UpgradeBase&) = delete;
    UpgradeBase& operator=(const UpgradeBase&) = delete;

    const std::string& ID() const { return m_ID; }
    std::int32_t level() const { return m_Level; }
    void Setlevel(std::int32_t v) { m_Level = v; }
    float value() const { return m_Value; }
    void Setvalue(float v) { m_Value = v; }
    std::int32_t cost() const { return m_Cost; }
    void Setcost(std::int32_t v) { m_Cost = v; }

    virtual std::int32_t maxLevel() const = 0;
    bool ReachMaxLevel() const { return m_Level >= maxLevel(); }

    // A purchase: raises the level, stores it, debits the old price, tells the listeners, plays
    // the level-up effect at the bus and a selection haptic. Does nothing at the cap. The balance
    // is not checked here: the button is only pressable when it covers the price.
    void Upgrade();

    // Calls the listener at once, so it applies the current value, then on every purchase.
    void RegistOnUpgradeCallback(Callback cb);
    // Detaches every listener of this upgrade: callers pass a fresh callback that could never
    // match the registered one, so the argument is not compared.
    void RemoveOnUpgradeCallback(const Callback& cb);
    bool HasUpgradeCallbacks() const { return !onUpgradeCallback.Empty(); }

protected:
    explicit UpgradeBase(std::string id) : m_ID(std::move(id)) {}
    // Reads the stored level (not capped; negative reads as 0) and derives value and cost; the concrete class
    // calls it from its own constructor, where its formulas are in force.
    void Load();

    virtual float CalculateValue() const = 0;
    virtual std::int32_t CalculateCost() const = 0;

private:
    std::string m_ID;
    std::int32_t m_Level = 0;
    float m_Value = 0;
    std::int32_t m_Cost = 0;
    engine::Delegate<UpgradeBase&> onUpgradeCallback;
};

}  // namespace MOLVE::Manager
