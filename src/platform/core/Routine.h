#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/RoutineHandle.h"

namespace engine {

class RoutineHost;

// Waits a routine body may co_await (besides a RoutineHandle and a nested Routine):
//
//   co_await engine::NextFrame{};                         // resume in the next Step() pass
//   co_await engine::WaitUntil{[&] { return ready; }};    // resume in the first later pass where it holds
//
// WaitUntil's predicate is first tested in the pass after the one in which the routine suspended, then
// once per pass; an exception thrown by it ends the routine like one thrown by the body.
//
// GCC 12 destroys some temporaries of a co_await expression twice: a lambda holding a copy of something
// with a destructor (a string, a shared pointer), or a WaitUntil whose predicate is too big to be kept
// inline (more than two captured references). Make those named objects before the co_await; a named
// WaitUntil is awaited in place, without a copy:
//
//   engine::WaitUntil arrived{[&bus, &stop, this] { return bus.IsAt(stop) && m_Open; }};
//   co_await arrived;
struct NextFrame {};

struct WaitUntil {
    std::function<bool()> predicate;
};

// The return type of a routine body:
//
//   engine::Routine Blink(Light& light) {
//       light.On();
//       co_await engine::NextFrame{};
//       light.Off();
//   }
//
// A Routine is only the unstarted body: nothing runs until it is handed to RoutineHost::Start or
// awaited by another routine (a nested wait, which runs it to its end as part of the awaiting routine).
// Dropping a Routine that was never started frees its frame without running any of it.
class Routine {
public:
    class promise_type;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Frame(std::exchange(other.m_Frame, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // False for a default-made or moved-from Routine; awaiting or starting one does nothing.
    explicit operator bool() const { return static_cast<bool>(m_Frame); }

private:
    friend class RoutineHost;
    using Frame = std::coroutine_handle<promise_type>;

    class FrameAwaiter;
    class ConditionAwaiter;
    class HandleAwaiter;
    class NestedAwaiter;
    class FinalAwaiter;

    explicit Routine(Frame frame) : m_Frame(frame) {}
    Frame Release() { return std::exchange(m_Frame, {}); }

    Frame m_Frame;
};

// The awaiters below are what the promise turns each wait into; they report the suspension to the
// host that runs the routine, which is where all the timing rules live.

class Routine::FrameAwaiter {
public:
    explicit FrameAwaiter(promise_type& promise) : m_Promise(&promise) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> frame) const;
    void await_resume() const noexcept {}

private:
    promise_type* m_Promise;
};

class Routine::ConditionAwaiter {
public:
    ConditionAwaiter(promise_type& promise, WaitUntil&& wait)
        : m_Promise(&promise), m_Owned(std::move(wait)) {}
    ConditionAwaiter(promise_type& promise, const WaitUntil& wait) : m_Promise(&promise), m_Named(&wait) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> frame) const;
    void await_resume() const noexcept {}

private:
    promise_type* m_Promise;
    // Both live in the awaiting frame for as long as the routine waits, so the host only points at them.
    WaitUntil m_Owned;
    const WaitUntil* m_Named = nullptr;
};

class Routine::HandleAwaiter {
public:
    HandleAwaiter(promise_type& promise, RoutineHandle target) : m_Promise(&promise), m_Target(target) {}
    bool await_ready();
    void await_suspend(std::coroutine_handle<> frame) const;
    void await_resume() const;

private:
    enum class Outcome { Continue, Suspend, Self };

    promise_type* m_Promise;
    RoutineHandle m_Target;
    Outcome m_Outcome = Outcome::Continue;
};

class Routine::NestedAwaiter {
public:
    NestedAwaiter(promise_type& promise, Routine nested) : m_Promise(&promise), m_Nested(std::move(nested)) {}
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> frame);
    void await_resume() const;

private:
    promise_type* m_Promise;
    // Owns the nested frame: it is freed when the awaiting expression ends, or with the awaiting frame
    // when the routine is stopped.
    Routine m_Nested;
};

class Routine::FinalAwaiter {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(Frame frame) const noexcept;
    void await_resume() const noexcept {}
};

class Routine::promise_type {
public:
    Routine get_return_object() noexcept { return Routine{Frame::from_promise(*this)}; }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { m_Exception = std::current_exception(); }

    // Only these can be awaited: anything else would suspend behind the host's back and never resume.
    FrameAwaiter await_transform(NextFrame) noexcept { return FrameAwaiter{*this}; }
    ConditionAwaiter await_transform(WaitUntil&& wait) noexcept {
        return ConditionAwaiter{*this, std::move(wait)};
    }
    ConditionAwaiter await_transform(const WaitUntil& wait) noexcept { return ConditionAwaiter{*this, wait}; }
    HandleAwaiter await_transform(RoutineHandle target) noexcept { return HandleAwaiter{*this, target}; }
    NestedAwaiter await_transform(Routine nested) noexcept { return NestedAwaiter{*this, std::move(nested)}; }

private:
    friend class Routine;
    friend class RoutineHost;

    RoutineHost* m_Host = nullptr;
    std::uint32_t m_Slot = 0;
    // Set for a nested routine: the frame that awaits it.
    std::coroutine_handle<> m_Continuation;
    std::exception_ptr m_Exception;
};

}  // namespace engine
