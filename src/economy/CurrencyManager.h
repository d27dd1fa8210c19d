#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/singleton/Singleton.h"
#include "framework/storage/PrefsHelp.h"
#include "platform/core/Delegate.h"
#include "platform/core/MathUtil.h"

namespace MOLVE::Manager {

// One integer balance, stored under the currency's key and announced on every change. A new
// currency needs nothing but a class naming its key.
template <typename T>
class CurrencyManager : public Singleton<T> {
public:
    std::int32_t Currency() const { return currency; }
    void SetCurrency(std::int32_t value) {
        currency = value;
        onCurrencyChange.Invoke(value);
        PrefsHelp::Save(Key(), value);
    }
    virtual std::string Key() const = 0;

    // Called at once with the balance, then on every change. There is no removal: the listeners
    // are panels that live for the whole run.
    void RegistOnCurrencyChangeAction(std::function<void(std::int32_t)> handler) {
        if (!handler) return;
        handler(currency);
        onCurrencyChange.Add(std::move(handler));
    }
    // A negative value debits; callers that debit check the balance first. The balance stops at
    // the 32-bit limits instead of wrapping round.
    void Earn(std::int32_t value) { SetCurrency(engine::SaturatingAdd(Currency(), value)); }

protected:
    CurrencyManager() = default;
    // Loading sets the balance quietly: no listener is called, nothing is written back.
    void Load() { currency = PrefsHelp::GetInt(Key(), 0); }

private:
    std::int32_t currency = 0;
    engine::Delegate<std::int32_t> onCurrencyChange;
};

}  // namespace MOLVE::Manager
