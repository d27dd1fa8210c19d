#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "framework/coroutine/Routine.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/Object.h"

// One-shot and repeating timers, each a routine on the stepped scheduler (one step per frame, waits
// counted in 0.02 s steps), each known by a small integer ID. There is no cancelling: a timer runs on
// when whoever started it is disabled or destroyed.
//
// `com` is the caller, for the reader's benefit only. The forms taking an `owner` tie the timer's
// callbacks to that object instead: once the owner is gone (destroyed, even if its slot was reused
// since), no callback of the timer runs any more. A delay or counted repeat still keeps its
// schedule and finishes on time; a conditional repeat or a wait ends at its next test, as if told to.
//
//   TimeHelp::Delay(this, [this] { Leave(); }, 3.0f);                   // the action must check `this`
//   itself TimeHelp::Delay(TimeHelp::Owner(this), [this] { Leave(); }, 3.0f);  // skipped once `this` is gone
//
// The ID table: an ID is held from allocation until the first allocation after its timer finished
// (or, when an End waits for it, after that end action ran). Each allocation purges finished IDs
// first and then hands out the smallest ID not held.
//
// The callbacks keep what they capture inside themselves (up to 48 bytes; a bigger capture does not
// compile), and a timer's routine frame comes from the scheduler's pool, so starting a timer takes
// nothing from the heap once the pool has seen as many timers at once.
class TimeHelp {
public:
    using Action = engine::InplaceFunction<void()>;
    using CountAction = engine::InplaceFunction<void(std::int32_t)>;
    using Condition = engine::InplaceFunction<bool()>;
    using Owner = engine::Ref<engine::Object>;

    // `action` runs at the step that ends a wait of `time` seconds, counted from the timer's first step.
    static std::int32_t Delay(const void* com, Action action, float time = 0.0f);
    // `action(remaining)` `time` times, `wait` seconds apart, counting down to 1.
    static std::int32_t Repeat(const void* com, CountAction action, std::int32_t time = 1, float wait = 0.0f);
    // `action` every `wait` seconds while `shouldContinue()` holds (tested before each call; an absent
    // condition ends the repeat).
    static std::int32_t Repeat(const void* com, Action action, Condition shouldContinue, float wait = 0.0f);
    // With true: for ever (its ID is never freed). With false: ends at its first step. Only a real
    // bool lands here, so a condition written as a captureless lambda is never read as a constant.
    template <std::same_as<bool> Constant>
    static std::int32_t Repeat(const void* com, Action action, Constant shouldContinue, float wait = 0.0f) {
        return RepeatConstant(com, std::move(action), shouldContinue, wait);
    }
    // Finishes at the first step from the second on at which `WaitAction()` holds (absent: the second).
    static std::int32_t Wait(const void* com, Condition WaitAction);
    // Runs `EndAction` once the timer `id` has finished, testing every `wait` seconds. An ID that is
    // not held is not watched: the end action runs at the watcher's first step.
    static void End(std::int32_t id, Action EndAction, float wait = 0.0f);

    static std::int32_t Delay(Owner owner, Action action, float time = 0.0f);
    static std::int32_t Repeat(Owner owner, CountAction action, std::int32_t time = 1, float wait = 0.0f);
    static std::int32_t Repeat(Owner owner, Action action, Condition shouldContinue, float wait = 0.0f);
    template <std::same_as<bool> Constant>
    static std::int32_t Repeat(Owner owner, Action action, Constant shouldContinue, float wait = 0.0f) {
        return RepeatConstant(owner, std::move(action), shouldContinue, wait);
    }
    static std::int32_t Wait(Owner owner, Condition WaitAction);
    static void End(std::int32_t id, Owner owner, Action EndAction, float wait = 0.0f);

    // Inspection of the ID table.
    static bool IsHeld(std::int32_t id);
    static bool IsRunning(std::int32_t id);
    static std::size_t HeldCount();
    static std::size_t TableSize();
    static std::size_t PendingEndCount();

private:
    class IDLease;
    class EndLease;
    // Whose life the callbacks are tied to; an untied timer's callbacks always run.
    struct Tie {
        Owner owner;
        bool tied = false;
        bool Alive() const { return !tied || static_cast<bool>(owner); }
    };

    static std::int32_t RepeatConstant(const void* com, Action action, bool shouldContinue, float wait);
    static std::int32_t RepeatConstant(Owner owner, Action action, bool shouldContinue, float wait);

    static std::int32_t StartDelay(Tie tie, Action action, float time);
    static std::int32_t StartRepeat(Tie tie, CountAction action, std::int32_t time, float wait);
    static std::int32_t StartRepeat(Tie tie, Action action, Condition shouldContinue, float wait);
    static std::int32_t StartWait(Tie tie, Condition WaitAction);
    static void StartEnd(std::int32_t id, Tie tie, Action EndAction, float wait);

    static std::int32_t DistributeID();
    static std::int32_t CheckID(std::int32_t id);
    static void ClearID();
    static void MarkFinished(std::int32_t id);
    static std::int32_t Launch(MOLVE::Coroutine::Routine routine, std::int32_t id);

    static MOLVE::Coroutine::Routine CDelay(IDLease lease, Tie tie, Action action, float time);
    static MOLVE::Coroutine::Routine CRepeat(IDLease lease, Tie tie, CountAction action, std::int32_t time,
                                             float wait);
    static MOLVE::Coroutine::Routine CRepeat(IDLease lease, Tie tie, Action action, Condition shouldContinue,
                                             float wait);
    static MOLVE::Coroutine::Routine CEnd(EndLease lease, Tie tie, Action EndAction, float wait);
    static MOLVE::Coroutine::Routine CWait(IDLease lease, Tie tie, Condition WaitAction);
};
