#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/RoutineHandle.h"
#include "platform/core/SlotMap.h"

namespace engine {

// Runs routines cooperatively on the main thread; the engine calls Step() once per frame.
//
// Timing
// - Start(routine) runs the body at once, inside the call, up to its first suspension. Side effects
//   before the first co_await are visible when Start returns; a body that ends without suspending
//   returns a handle that already reads not running.
// - NextFrame resumes in the next Step() pass after the pass (or the call outside any pass) in which
//   the routine suspended, never in the same pass.
// - WaitUntil tests its predicate once per pass from the next pass on and resumes in the first pass
//   in which it holds.
// - Awaiting a RoutineHandle resumes when that routine has ended: run to its end, failed or been
//   stopped. An empty handle, or one whose routine has already ended, continues at once.
// - Awaiting a Routine (nested wait) runs it at once as part of the awaiting routine; the awaiting
//   routine continues as soon as the nested one has run to its end, in the same call or pass. A
//   failure of the nested routine is rethrown at the co_await. Stopping the awaiting routine stops the
//   nested one with it.
// - When a routine ends, the routines waiting on its handle resume in the same pass, but never inside
//   another routine's code: they are queued and resumed as soon as control is back with the host at
//   the top level, that is after the routine stepped in the pass loop, or at the end of the outermost
//   Start/Stop/StopAll/StopAllOwnedBy call. Waiters resume in the order in which they began waiting.
// - Step() steps routines in start order. A routine started during a pass is not stepped by that pass,
//   except when it is a waiter released by an ending routine.
//
// Stopping
// - Stop(handle) ends the routine without running any more of it; the handle reads not running at
//   once and the routine's waiters are released. A routine that is executing (it stopped itself, or it
//   is up the call chain of the routine that stopped it) runs on until its next co_await, which never
//   returns; its frame is freed there.
//
// Failures
// - An exception escaping a routine body (or a WaitUntil predicate) ends that routine only: one error
//   line "Routine failed: <what>" is logged, its waiters are released, and everything else goes on.
//   Start and Step never throw because of a routine body.
//
// Memory: a frame is freed when its routine ends; slots of ended routines are reused (a generation bump
// makes their old handles read not running), so the host's storage is bounded by the most routines
// alive at once. A Step() pass allocates nothing once the host has seen its peak load.
class RoutineHost {
public:
    // Reserves room for this many routines alive at once; more only costs a reallocation in Start.
    explicit RoutineHost(std::size_t expectedRoutines = 64);
    // Stops every routine; routines started by frame destructors while the host goes away never run.
    ~RoutineHost();
    RoutineHost(const RoutineHost&) = delete;
    RoutineHost& operator=(const RoutineHost&) = delete;

    // An empty routine gives an empty handle. The owner is only compared by StopAllOwnedBy.
    RoutineHandle Start(Routine routine, const void* owner = nullptr);
    // An empty handle, or one whose routine has ended, is left alone.
    void Stop(RoutineHandle routine);
    // Stops the routines started with this owner (a destroyed component, a deactivated object). A null
    // owner stops nothing: routines started without an owner belong to nobody.
    void StopAllOwnedBy(const void* owner);
    void StopAll();

    bool IsRunning(RoutineHandle routine) const;
    // One pass per frame.
    void Step();

    std::size_t RunningCount() const { return m_RunningCount; }
    // Slot storage held, live or free; bounded by the peak number of routines alive at once.
    std::size_t SlotCapacity() const { return m_Slots.Capacity(); }

private:
    // The awaiters report suspensions and ends through the private interface below.
    friend class Routine;

    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    enum class Phase : std::uint8_t { Free, Live, Ending };
    enum class Wait : std::uint8_t {
        None,       // executing, or not yet started
        Frame,      // NextFrame
        Condition,  // WaitUntil
        Handle,     // another routine's end
        Released,   // that routine ended: resume at the top level
        Continue,   // a nested routine starts or ends: resume resumePoint at once
        Done,       // the outermost body has ended
    };

    struct Slot {
        Routine::Frame root;
        // Innermost suspended frame of the nested chain.
        std::coroutine_handle<> resumePoint;
        const std::function<bool()>* condition = nullptr;
        const void* owner = nullptr;
        std::uint64_t order = 0;
        std::uint64_t readyPass = 0;
        // Start-order list while live; doomed list once ended.
        std::uint32_t prev = kNone;
        std::uint32_t next = kNone;
        // The routine this one waits on, and its neighbours among that routine's waiters.
        std::uint32_t waitTarget = kNone;
        std::uint32_t prevWaiter = kNone;
        std::uint32_t nextWaiter = kNone;
        // Routines waiting on this one's end, in the order they began waiting.
        std::uint32_t firstWaiter = kNone;
        std::uint32_t lastWaiter = kNone;
        Phase phase = Phase::Free;
        Wait wait = Wait::None;
        // Its code (body or predicate) is on the call stack: its frame must not be freed yet.
        bool executing = false;
    };

    // Reported by the awaiters.
    void SuspendForFrame(std::uint32_t slot, std::coroutine_handle<> frame);
    void SuspendUntil(std::uint32_t slot, std::coroutine_handle<> frame,
                      const std::function<bool()>& predicate);
    void SuspendForRoutine(std::uint32_t slot, std::coroutine_handle<> frame, RoutineHandle target);
    void EnterNested(std::uint32_t slot, std::coroutine_handle<> nested);
    void FrameEnded(std::uint32_t slot, std::coroutine_handle<> continuation) noexcept;
    bool IsSelf(std::uint32_t slot, RoutineHandle target) const;
    bool IsStopping(std::uint32_t slot) const;

    std::uint32_t AllocateSlot();
    void Run(std::uint32_t slot);
    void StepSlot(std::uint32_t slot);
    bool ConditionHolds(std::uint32_t slot);
    void End(std::uint32_t slot);
    void Detach(std::uint32_t slot);
    void Doom(std::uint32_t slot);
    void FreeDoomed();
    void DestroyFrame(std::uint32_t slot);
    void LinkLast(std::uint32_t slot);
    void Unlink(std::uint32_t slot);
    void UnlinkWaiter(std::uint32_t slot);
    void ReleaseWaiters(std::uint32_t slot);
    void ResumeReleasedAtTopLevel();
    static void LogFailure(const std::exception_ptr& failure);

    SlotMap<Slot> m_Slots;
    // Waiters of ended routines, not yet resumed; stale entries (stopped meanwhile) are skipped.
    std::vector<RoutineHandle> m_Released;
    std::uint32_t m_Head = kNone;
    std::uint32_t m_Tail = kNone;
    std::uint32_t m_DoomedHead = kNone;
    std::uint32_t m_DoomedTail = kNone;
    // Next slot the running pass will step; moved on when that slot leaves the list.
    std::uint32_t m_Cursor = kNone;
    std::uint64_t m_Pass = 0;
    std::uint64_t m_NextOrder = 0;
    std::size_t m_RunningCount = 0;
    // Routine code (bodies, predicates, frame destructors) currently on the call stack.
    int m_Busy = 0;
    bool m_InPass = false;
    bool m_FreeingDoomed = false;
    bool m_ShuttingDown = false;
};

}  // namespace engine
