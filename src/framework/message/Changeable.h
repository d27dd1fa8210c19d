#pragma once

#include <concepts>
#include <utility>

#include "framework/message/Callback.h"
#include "framework/message/InvocationList.h"

// A value that tells its listeners when it changes. Main thread only.
template <std::equality_comparable T>
class Changeable {
public:
    using Action = MOLVE::Message::Callback<const T&>;

    Changeable() = default;
    explicit Changeable(T initial) : value(std::move(initial)) {}

    const T& Value() const { return value; }

    // An equal value changes nothing. A new one is handed to every listener first and stored
    // after them, so a listener reading Value() still sees the previous value. A listener that
    // throws ends the write there: later listeners are not called and the value is not stored.
    void SetValue(T v) {
        if (value == v) return;
        onValueChange.Invoke(v);
        value = std::move(v);
    }

    // With invoke, the listener is first called with the current value. An empty one is ignored.
    void Regist(const Action& listener, bool invoke = true) {
        if (listener.Empty()) return;
        if (invoke) {
            // A copy: the listener may write Value() while it holds the argument.
            const T current = value;
            listener(current);
        }
        onValueChange.Add(listener);
    }

    // Removes the last registration of the listener.
    void Remove(const Action& listener) { onValueChange.Remove(listener); }

    void Clear() { onValueChange.Clear(); }

private:
    T value{};
    MOLVE::Message::InvocationList<const T&> onValueChange;
};
