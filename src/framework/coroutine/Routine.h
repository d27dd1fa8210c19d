#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "framework/coroutine/FramePool.h"
#include "framework/coroutine/IWait.h"

namespace MOLVE::Coroutine {

// The body of a stepped routine: a C++20 coroutine that yields what it waits on.
//
//   MOLVE::Coroutine::Routine Blink(engine::Ref<Lamp> lamp) {
//       MOLVE::Coroutine::WaitForSeconds wait(0.5f);
//       for (int i = 0; i < 3; ++i) {
//           if (Lamp* l = lamp.Get()) l->Toggle();
//           co_yield wait;      // parked until wait.Tick() says it is over (25 steps here)
//       }
//       co_yield nullptr;       // anything that is not a wait parks for exactly one step
//   }
//
//   CoroutineManager::Instance()->Start(Blink(lamp));
//
// Nothing runs when the body is called; each MoveNext() runs it to its next co_yield. A wait object
// yielded by reference must outlive the suspension (a local of the body is the usual choice; a
// temporary such as `co_yield WaitForFrame(3);` lives until the routine resumes).
class Routine {
public:
    struct promise_type {
        IWait* current = nullptr;

        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* frame) noexcept { FramePool::Free(frame); }

        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { current = nullptr; }
        // Rethrown to whoever stepped the routine; the frame is then finished.
        void unhandled_exception() {
            current = nullptr;
            throw;
        }

        std::suspend_always yield_value(IWait& wait) noexcept {
            current = &wait;
            return {};
        }
        std::suspend_always yield_value(IWait&& wait) noexcept {
            current = &wait;
            return {};
        }
        std::suspend_always yield_value(IWait* wait) noexcept {
            current = wait;
            return {};
        }
        template <typename T>
        requires(!std::derived_from<std::remove_cvref_t<T>, IWait> &&
                 !std::is_convertible_v<T&&, IWait*>) std::suspend_always yield_value(T&&)
        noexcept {
            current = nullptr;
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Frame(std::exchange(other.m_Frame, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Frame = std::exchange(other.m_Frame, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Runs the body to its next suspension (true) or to its end (false). An exception thrown by the
    // body leaves here, and the routine counts as ended.
    bool MoveNext() {
        if (!m_Frame || m_Frame.done()) return false;
        const Frame frame = m_Frame;  // the body may move this object (its owner's storage can grow)
        frame.resume();
        return !frame.done();
    }

    // The wait the body is parked on, or null (before the first step, after a yield of anything
    // else, and once ended).
    IWait* Current() const { return m_Frame && !m_Frame.done() ? m_Frame.promise().current : nullptr; }

    bool Empty() const { return !m_Frame; }
    bool Ended() const { return !m_Frame || m_Frame.done(); }

    // Frees the frame (and what the body holds) without running any more of it.
    void Reset() {
        if (m_Frame) std::exchange(m_Frame, {}).destroy();
    }

private:
    using Frame = std::coroutine_handle<promise_type>;
    explicit Routine(Frame frame) : m_Frame(frame) {}

    Frame m_Frame;
};

}  // namespace MOLVE::Coroutine
