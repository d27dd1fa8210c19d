#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace MOLVE::Message {

namespace detail {

// One distinct address per kind of target, so two callbacks of different kinds never compare equal.
template <typename T>
inline constexpr char kCallbackKind = 0;

inline std::uint64_t NextCallbackToken() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

// One listener with an identity, so it can be removed again from the list it was added to.
//
// Identity, which C++ callables lack on their own:
// - a free function: the function itself;
// - (object, member function): the pair, so `Callback(this, &Foo::OnX)` built again at removal
//   matches the one built at registration;
// - any other callable (a lambda, a functor): a token drawn when the Callback is made and shared
//   by its copies. Keep the Callback you registered and remove that; a second lambda with the
//   same body is a different listener.
//
// The callback does not keep its object alive: its owner removes it before going away.
template <typename... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): an empty listener

    Callback(void (*function)(Args...)) {  // NOLINT(google-explicit-constructor)
        if (function == nullptr) return;
        m_Invoke = function;
        m_Key.kind = &detail::kCallbackKind<void (*)(Args...)>;
        StoreMethod(function);
    }

    template <typename Object, typename Owner>
        requires std::is_base_of_v<Owner, Object>
    Callback(Object* object, void (Owner::*method)(Args...)) {
        if (object == nullptr || method == nullptr) return;
        Owner* const owner = object;
        m_Invoke = [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
        m_Key.kind = &detail::kCallbackKind<void (Owner::*)(Args...)>;
        m_Key.object = owner;
        StoreMethod(method);
    }

    template <typename Object, typename Owner>
        requires std::is_base_of_v<Owner, Object>
    Callback(const Object* object, void (Owner::*method)(Args...) const) {
        if (object == nullptr || method == nullptr) return;
        const Owner* const owner = object;
        m_Invoke = [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
        m_Key.kind = &detail::kCallbackKind<void (Owner::*)(Args...) const>;
        m_Key.object = owner;
        StoreMethod(method);
    }

    // The requires clause leaves copies and moves of a Callback to its own constructors; clang-tidy 14
    // reads only enable_if there.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload): the requires clause excludes Callback
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> &&
                 !std::is_pointer_v<std::remove_cvref_t<F>> && !std::is_function_v<std::remove_cvref_t<F>> &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::invocable<F&, Args...>)
    Callback(F&& callable)  // NOLINT(google-explicit-constructor): lambdas are the common listener
        : m_Invoke(std::forward<F>(callable)) {
        if (!m_Invoke) return;
        m_Key.kind = &detail::kCallbackKind<Callback>;
        m_Key.token = detail::NextCallbackToken();
    }
    // NOLINTEND(bugprone-forwarding-reference-overload)

    bool Empty() const { return !m_Invoke; }
    explicit operator bool() const { return !Empty(); }

    void operator()(Args... args) const { m_Invoke(std::forward<Args>(args)...); }

    friend bool operator==(const Callback& a, const Callback& b) { return a.m_Key == b.m_Key; }

private:
    // Pointers to members are two words in the ABIs we build for.
    static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

    struct Key {
        const void* kind = nullptr;
        const void* object = nullptr;
        std::array<unsigned char, kMethodBytes> method{};
        std::uint64_t token = 0;
        bool operator==(const Key&) const = default;
    };

    template <typename M>
    void StoreMethod(const M& method) {
        static_assert(sizeof(M) <= kMethodBytes, "this kind of method pointer is too large to compare");
        std::memcpy(m_Key.method.data(), &method, sizeof(M));
    }

    std::function<void(Args...)> m_Invoke;
    Key m_Key;
};

}  // namespace MOLVE::Message
