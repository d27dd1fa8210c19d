#pragma once

#include <cstddef>

#include "framework/message/Callback.h"
#include "platform/core/Delegate.h"

namespace MOLVE::Message {

// An ordered multicast list of callbacks.
//
// A call that is running goes on over the list as it was when the call began, so a listener may
// add or remove listeners (itself included) while being called: a removed listener still
// receives the message being delivered, an added one starts with the next. Invoking allocates
// nothing.
template <typename... Args>
class InvocationList {
public:
    using Item = Callback<Args...>;

    // An empty callback is ignored. The same callback added twice is called twice.
    void Add(const Item& item) {
        if (item.Empty()) return;
        m_Items.Add(item);
    }

    // Removes the last occurrence; false when the callback is not in the list.
    bool Remove(const Item& item) {
        if (item.Empty()) return false;
        return m_Items.RemoveLast(item);
    }

    void Clear() { m_Items.Clear(); }

    bool Empty() const { return m_Items.Empty(); }
    std::size_t Count() const { return m_Items.Count(); }

    // Calls every callback in registration order. An exception from one ends the call there and
    // reaches the caller; the callbacks after it are not called.
    void Invoke(Args... args) const { m_Items.Invoke(args...); }

private:
    // Invoking only counts its depth: the listeners seen from outside stay as they are.
    mutable engine::BasicDelegate<Item, Args...> m_Items{engine::DelegateMode::Snapshot};
};

}  // namespace MOLVE::Message
