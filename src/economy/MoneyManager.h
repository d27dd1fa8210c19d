#pragma once

#include "economy/CurrencyManager.h"

namespace MOLVE::Manager {

// The game's one currency, stored under "Money".
class MoneyManager final : public CurrencyManager<MoneyManager> {
public:
    std::string Key() const override { return "Money"; }

private:
    friend class Singleton<MoneyManager>;
    MoneyManager() { Load(); }
};

}  // namespace MOLVE::Manager
