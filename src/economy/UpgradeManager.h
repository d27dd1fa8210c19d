#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "economy/UpgradeBase.h"
#include "economy/UpgradeType.h"
#include "framework/singleton/Singleton.h"

namespace MOLVE::Manager {

// Owns the three upgrades, hands their values to gameplay, relays purchase listeners, and has the
// upgrade panel build one button per upgrade once the interface is up.
class UpgradeManager final : public Singleton<UpgradeManager> {
public:
    // The upgrade's value; 0 for a type without an upgrade.
    float GetUpgradeValue(UpgradeType type) const;
    // Null for a type without an upgrade.
    UpgradeBase* Get(UpgradeType type) const;
    void RegistUpgradeCallback(UpgradeType type, std::function<void(UpgradeBase&)> cb);
    void RemoveUpgradeCallback(UpgradeType type, const std::function<void(UpgradeBase&)>& cb);

    // In insertion order: Length, Width, Income.
    const std::vector<std::pair<UpgradeType, std::unique_ptr<UpgradeBase>>>& upgradeMap() const {
        return m_UpgradeMap;
    }

    // Seconds after the buttons are made before the row's width is frozen.
    static constexpr float kFitterDelay = 0.3f;

private:
    friend class Singleton<UpgradeManager>;
    UpgradeManager();

    std::vector<std::pair<UpgradeType, std::unique_ptr<UpgradeBase>>> m_UpgradeMap;
};

}  // namespace MOLVE::Manager
