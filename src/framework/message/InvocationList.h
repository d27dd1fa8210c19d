#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/message/Callback.h"

namespace MOLVE::Message {

// An ordered multicast list of callbacks.
//
// The list itself is never changed in place: adding or removing builds a new one. A call that is
// running goes on over the list as it was when the call began, so a listener may add or remove
// listeners (itself included) while being called: a removed listener still receives the message
// being delivered, an added one starts with the next. Invoking allocates nothing.
template <typename... Args>
class InvocationList {
public:
    using Item = Callback<Args...>;

    // An empty callback is ignored. The same callback added twice is called twice.
    void Add(const Item& item) {
        if (item.Empty()) return;
        auto next = std::make_shared<std::vector<Item>>();
        next->reserve(Count() + 1);
        if (m_Items) *next = *m_Items;
        next->push_back(item);
        m_Items = std::move(next);
    }

    // Removes the last occurrence; false when the callback is not in the list.
    bool Remove(const Item& item) {
        if (item.Empty() || !m_Items) return false;
        for (std::size_t i = m_Items->size(); i-- > 0;) {
            if (!((*m_Items)[i] == item)) continue;
            auto next = std::make_shared<std::vector<Item>>(*m_Items);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            m_Items = next->empty() ? nullptr : std::move(next);
            return true;
        }
        return false;
    }

    void Clear() { m_Items = nullptr; }

    bool Empty() const { return Count() == 0; }
    std::size_t Count() const { return m_Items ? m_Items->size() : 0; }

    // Calls every callback in registration order. An exception from one ends the call there and
    // reaches the caller; the callbacks after it are not called.
    void Invoke(Args... args) const {
        const std::shared_ptr<const std::vector<Item>> items = m_Items;
        if (!items) return;
        for (const Item& item : *items) item(args...);
    }

private:
    std::shared_ptr<const std::vector<Item>> m_Items;
};

}  // namespace MOLVE::Message
