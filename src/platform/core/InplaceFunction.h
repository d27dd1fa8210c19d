#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 48>
class InplaceFunction;

// A copyable callable whose target lives inside the object: making, copying or moving one never
// touches the heap. A target bigger than `Capacity` bytes does not compile, which is the point: the
// callbacks the frame loop makes (timers and the like) must fit. Empty when default-made, made from
// nullptr, or made from something that reads false (an empty std::function, a null pointer).
template <typename R, typename... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)

    // Any callable converts, as it does to std::function; the constraint keeps copies and moves apart.
    // NOLINTBEGIN(google-explicit-constructor,bugprone-forwarding-reference-overload)
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InplaceFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InplaceFunction(F&& target) {
        using Target = std::decay_t<F>;
        static_assert(sizeof(Target) <= Capacity, "callable too big for this InplaceFunction's storage");
        static_assert(alignof(Target) <= alignof(std::max_align_t), "callable over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<Target>, "callable must move without throwing");
        static_assert(std::is_copy_constructible_v<Target>, "callable must be copyable");
        if constexpr (std::is_constructible_v<bool, const Target&>) {
            if (!static_cast<bool>(target)) return;
        }
        ::new (static_cast<void*>(m_Storage)) Target(std::forward<F>(target));
        m_Ops = &kOps<Target>;
    }
    // NOLINTEND(google-explicit-constructor,bugprone-forwarding-reference-overload)

    InplaceFunction(const InplaceFunction& other) {
        if (other.m_Ops != nullptr) other.m_Ops->copy(m_Storage, other.m_Storage);
        m_Ops = other.m_Ops;
    }
    InplaceFunction(InplaceFunction&& other) noexcept {
        if (other.m_Ops != nullptr) other.m_Ops->move(m_Storage, other.m_Storage);
        m_Ops = std::exchange(other.m_Ops, nullptr);
    }
    InplaceFunction& operator=(const InplaceFunction& other) {
        if (this != &other) {
            InplaceFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.m_Ops != nullptr) other.m_Ops->move(m_Storage, other.m_Storage);
            m_Ops = std::exchange(other.m_Ops, nullptr);
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const noexcept { return m_Ops != nullptr; }

    // Calling an empty one throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (m_Ops == nullptr) throw std::bad_function_call();
        return m_Ops->invoke(const_cast<unsigned char*>(m_Storage), std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*copy)(void*, const void*);
        void (*move)(void*, void*) noexcept;
        void (*destroy)(void*) noexcept;
    };

    template <typename Target>
    static constexpr Ops kOps{
        [](void* self, Args&&... args) -> R {
            return std::invoke(*static_cast<Target*>(self), std::forward<Args>(args)...);
        },
        [](void* to, const void* from) { ::new (to) Target(*static_cast<const Target*>(from)); },
        [](void* to, void* from) noexcept {
            ::new (to) Target(std::move(*static_cast<Target*>(from)));
            static_cast<Target*>(from)->~Target();
        },
        [](void* self) noexcept { static_cast<Target*>(self)->~Target(); },
    };

    void Reset() noexcept {
        if (m_Ops != nullptr) std::exchange(m_Ops, nullptr)->destroy(m_Storage);
    }

    alignas(std::max_align_t) unsigned char m_Storage[Capacity];
    const Ops* m_Ops = nullptr;
};

}  // namespace engine
