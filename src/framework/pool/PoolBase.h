#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace MOLVE::Manager {

class PoolBase {
public:
    static constexpr int kDefaultMaxCount = 10000;

    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    // Empties the pool; it is not used again afterwards.
    virtual void Free() = 0;

    // The pool's own object under the pool root; returned instances wait under it.
    engine::Ref<engine::GameObject> poolParent;
    // Cap on queue entries (not on distinct instances).
    int maxCount = 0;

    // A full pool says so once until RearmOverflowNotice(): a crowd that asks for thousands of
    // instances past the cap gets one line, not one per refusal.
    bool TakeOverflowNotice() {
        if (m_OverflowNoticed) return false;
        m_OverflowNoticed = true;
        return true;
    }
    void RearmOverflowNotice() { m_OverflowNoticed = false; }

protected:
    PoolBase() = default;

private:
    bool m_OverflowNoticed = false;
};

}  // namespace MOLVE::Manager
