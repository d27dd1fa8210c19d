#include "platform/core/RoutineHost.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

RoutineHost::RoutineHost(std::size_t expectedRoutines) : m_Slots(expectedRoutines) {
    m_Released.reserve(m_Slots.Capacity());
}

RoutineHost::~RoutineHost() {
    m_ShuttingDown = true;
    StopAll();
}

RoutineHandle RoutineHost::Start(Routine routine, const void* owner) {
    if (!routine || m_ShuttingDown) return {};
    const std::uint32_t index = AllocateSlot();
    Slot& slot = m_Slots[index];
    slot.root = routine.Release();
    slot.root.promise().m_Host = this;
    slot.root.promise().m_Slot = index;
    slot.resumePoint = slot.root;
    slot.owner = owner;
    slot.order = m_NextOrder++;
    slot.phase = Phase::Live;
    slot.wait = Wait::None;
    LinkLast(index);
    ++m_RunningCount;
    const RoutineHandle handle{index, m_Slots.Generation(index)};
    Run(index);
    ResumeReleasedAtTopLevel();
    return handle;
}

void RoutineHost::Stop(RoutineHandle routine) {
    if (!IsRunning(routine)) return;
    End(routine.Id());
    ResumeReleasedAtTopLevel();
}

void RoutineHost::StopAllOwnedBy(const void* owner) {
    if (owner == nullptr) return;
    // Detaching runs no routine code, so the walk cannot be disturbed; frames are freed afterwards.
    for (std::uint32_t index = m_Head; index != kNone;) {
        const std::uint32_t next = m_Slots[index].next;
        if (m_Slots[index].owner == owner) {
            Detach(index);
            if (!m_Slots[index].executing) Doom(index);
        }
        index = next;
    }
    FreeDoomed();
    ResumeReleasedAtTopLevel();
}

void RoutineHost::StopAll() {
    while (m_Head != kNone) {
        const std::uint32_t index = m_Head;
        Detach(index);
        if (!m_Slots[index].executing) Doom(index);
    }
    FreeDoomed();
    ResumeReleasedAtTopLevel();
}

bool RoutineHost::IsRunning(RoutineHandle routine) const {
    const Slot* slot = m_Slots.Get(SlotHandle{routine.Id(), routine.Generation()});
    return slot != nullptr && slot->phase == Phase::Live;
}

void RoutineHost::Step() {
    if (m_InPass || m_Busy > 0) {
        Log::Error("RoutineHost::Step called from inside a routine; ignored");
        return;
    }
    m_InPass = true;
    ++m_Pass;
    // Routines started from here on belong to the next pass.
    const std::uint64_t endOrder = m_NextOrder;
    m_Cursor = m_Head;
    while (m_Cursor != kNone && m_Slots[m_Cursor].order < endOrder) {
        const std::uint32_t index = m_Cursor;
        m_Cursor = m_Slots[index].next;
        StepSlot(index);
        ResumeReleasedAtTopLevel();
    }
    m_Cursor = kNone;
    m_InPass = false;
}

void RoutineHost::SuspendForFrame(std::uint32_t slot, std::coroutine_handle<> frame) {
    Slot& s = m_Slots[slot];
    s.resumePoint = frame;
    s.wait = Wait::Frame;
    s.readyPass = m_Pass + 1;
}

void RoutineHost::SuspendUntil(std::uint32_t slot, std::coroutine_handle<> frame,
                               const std::function<bool()>& predicate) {
    Slot& s = m_Slots[slot];
    s.resumePoint = frame;
    s.wait = Wait::Condition;
    s.condition = &predicate;
    s.readyPass = m_Pass + 1;
}

void RoutineHost::SuspendForRoutine(std::uint32_t slot, std::coroutine_handle<> frame, RoutineHandle target) {
    Slot& waiter = m_Slots[slot];
    Slot& awaited = m_Slots[target.Id()];
    waiter.resumePoint = frame;
    waiter.wait = Wait::Handle;
    waiter.waitTarget = target.Id();
    waiter.prevWaiter = awaited.lastWaiter;
    waiter.nextWaiter = kNone;
    if (awaited.lastWaiter == kNone) {
        awaited.firstWaiter = slot;
    } else {
        m_Slots[awaited.lastWaiter].nextWaiter = slot;
    }
    awaited.lastWaiter = slot;
}

void RoutineHost::EnterNested(std::uint32_t slot, std::coroutine_handle<> nested) {
    Slot& s = m_Slots[slot];
    s.resumePoint = nested;
    s.wait = Wait::Continue;
}

void RoutineHost::FrameEnded(std::uint32_t slot, std::coroutine_handle<> continuation) noexcept {
    Slot& s = m_Slots[slot];
    if (!continuation) {
        s.wait = Wait::Done;
        return;
    }
    s.resumePoint = continuation;
    s.wait = Wait::Continue;
}

bool RoutineHost::IsSelf(std::uint32_t slot, RoutineHandle target) const {
    return target && target.Id() == slot && target.Generation() == m_Slots.Generation(slot);
}

bool RoutineHost::IsStopping(std::uint32_t slot) const {
    return m_Slots[slot].phase == Phase::Ending;
}

std::uint32_t RoutineHost::AllocateSlot() {
    const std::uint32_t index = m_Slots.Insert().slot;
    // Every live routine can be released at once; keep room so a pass never grows the queue.
    if (m_Released.capacity() < m_Slots.Capacity()) m_Released.reserve(m_Slots.Capacity());
    return index;
}

// Resumes the routine's chain of frames until it suspends on a wait, ends or is stopped. Entering and
// leaving nested routines goes through this loop rather than through direct transfers between frames,
// so a long run of nested routines that end at once never deepens the stack.
void RoutineHost::Run(std::uint32_t slot) {
    ++m_Busy;
    m_Slots[slot].executing = true;
    do {
        Slot& s = m_Slots[slot];
        if (s.phase != Phase::Live) break;
        s.wait = Wait::None;
        const std::coroutine_handle<> point = s.resumePoint;
        point.resume();
    } while (m_Slots[slot].wait == Wait::Continue);
    m_Slots[slot].executing = false;
    --m_Busy;

    Slot& s = m_Slots[slot];
    if (s.phase == Phase::Ending) {
        // Stopped while it ran; it has suspended now, so its frame can go.
        Doom(slot);
        FreeDoomed();
        return;
    }
    if (s.wait != Wait::Done) return;
    if (s.root.promise().m_Exception) LogFailure(s.root.promise().m_Exception);
    End(slot);
}

void RoutineHost::StepSlot(std::uint32_t slot) {
    const Slot& s = m_Slots[slot];
    switch (s.wait) {
        case Wait::Frame:
            if (s.readyPass <= m_Pass) Run(slot);
            return;
        case Wait::Condition:
            if (s.readyPass <= m_Pass && ConditionHolds(slot)) Run(slot);
            return;
        case Wait::Released:
            Run(slot);
            return;
        case Wait::None:
        case Wait::Handle:
        case Wait::Continue:
        case Wait::Done:
            return;
    }
}

bool RoutineHost::ConditionHolds(std::uint32_t slot) {
    const std::function<bool()>& condition = *m_Slots[slot].condition;
    bool holds = false;
    std::exception_ptr failure;
    ++m_Busy;
    // The predicate lives in the frame: keep the frame alive even if the predicate stops its routine.
    m_Slots[slot].executing = true;
    try {
        holds = condition();
    } catch (...) {
        failure = std::current_exception();
    }
    m_Slots[slot].executing = false;
    --m_Busy;

    if (m_Slots[slot].phase == Phase::Ending) {
        Doom(slot);
        FreeDoomed();
        return false;
    }
    if (failure) {
        LogFailure(failure);
        End(slot);
        return false;
    }
    return holds;
}

void RoutineHost::End(std::uint32_t slot) {
    Detach(slot);
    if (m_Slots[slot].executing) return;
    Doom(slot);
    FreeDoomed();
}

// Makes the routine read as ended and releases its waiters; runs no routine code.
void RoutineHost::Detach(std::uint32_t slot) {
    Slot& s = m_Slots[slot];
    s.phase = Phase::Ending;
    --m_RunningCount;
    Unlink(slot);
    if (s.wait == Wait::Handle) UnlinkWaiter(slot);
    s.condition = nullptr;
    ReleaseWaiters(slot);
}

void RoutineHost::Doom(std::uint32_t slot) {
    m_Slots[slot].next = kNone;
    if (m_DoomedTail == kNone) {
        m_DoomedHead = slot;
    } else {
        m_Slots[m_DoomedTail].next = slot;
    }
    m_DoomedTail = slot;
}

// Frame destructors run routine code that may stop or start routines and so doom more slots; the
// outermost call frees them all.
void RoutineHost::FreeDoomed() {
    if (m_FreeingDoomed) return;
    m_FreeingDoomed = true;
    while (m_DoomedHead != kNone) {
        const std::uint32_t slot = m_DoomedHead;
        m_DoomedHead = m_Slots[slot].next;
        if (m_DoomedHead == kNone) m_DoomedTail = kNone;
        DestroyFrame(slot);
    }
    m_FreeingDoomed = false;
}

void RoutineHost::DestroyFrame(std::uint32_t slot) {
    const Routine::Frame root = std::exchange(m_Slots[slot].root, {});
    m_Slots[slot].resumePoint = {};
    ++m_Busy;
    root.destroy();
    --m_Busy;

    Slot& s = m_Slots[slot];
    s.phase = Phase::Free;
    s.wait = Wait::None;
    s.owner = nullptr;
    s.prev = kNone;
    s.next = kNone;
    // Its handles read not running from here on, and the slot is free for the next Start.
    m_Slots.Free(slot);
}

void RoutineHost::LinkLast(std::uint32_t slot) {
    Slot& s = m_Slots[slot];
    s.prev = m_Tail;
    s.next = kNone;
    if (m_Tail == kNone) {
        m_Head = slot;
    } else {
        m_Slots[m_Tail].next = slot;
    }
    m_Tail = slot;
}

void RoutineHost::Unlink(std::uint32_t slot) {
    Slot& s = m_Slots[slot];
    if (m_Cursor == slot) m_Cursor = s.next;
    if (s.prev == kNone) {
        m_Head = s.next;
    } else {
        m_Slots[s.prev].next = s.next;
    }
    if (s.next == kNone) {
        m_Tail = s.prev;
    } else {
        m_Slots[s.next].prev = s.prev;
    }
    s.prev = kNone;
    s.next = kNone;
}

void RoutineHost::UnlinkWaiter(std::uint32_t slot) {
    Slot& waiter = m_Slots[slot];
    Slot& awaited = m_Slots[waiter.waitTarget];
    if (waiter.prevWaiter == kNone) {
        awaited.firstWaiter = waiter.nextWaiter;
    } else {
        m_Slots[waiter.prevWaiter].nextWaiter = waiter.nextWaiter;
    }
    if (waiter.nextWaiter == kNone) {
        awaited.lastWaiter = waiter.prevWaiter;
    } else {
        m_Slots[waiter.nextWaiter].prevWaiter = waiter.prevWaiter;
    }
    waiter.waitTarget = kNone;
    waiter.prevWaiter = kNone;
    waiter.nextWaiter = kNone;
}

void RoutineHost::ReleaseWaiters(std::uint32_t slot) {
    std::uint32_t waiter = m_Slots[slot].firstWaiter;
    m_Slots[slot].firstWaiter = kNone;
    m_Slots[slot].lastWaiter = kNone;
    while (waiter != kNone) {
        Slot& w = m_Slots[waiter];
        const std::uint32_t next = w.nextWaiter;
        w.waitTarget = kNone;
        w.prevWaiter = kNone;
        w.nextWaiter = kNone;
        w.wait = Wait::Released;
        m_Released.push_back(RoutineHandle{waiter, m_Slots.Generation(waiter)});
        waiter = next;
    }
}

// Released waiters never resume inside other routine code; the host resumes them once it is back at
// the top level, which is still within the same pass or call.
void RoutineHost::ResumeReleasedAtTopLevel() {
    if (m_Busy > 0) return;
    for (std::size_t i = 0; i < m_Released.size(); ++i) {
        const RoutineHandle waiter = m_Released[i];
        const Slot* s = m_Slots.Get(SlotHandle{waiter.Id(), waiter.Generation()});
        if (s == nullptr || s->phase != Phase::Live || s->wait != Wait::Released) continue;
        Run(waiter.Id());
    }
    m_Released.clear();
}

void RoutineHost::LogFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        Log::Error(std::string("Routine failed: ") + error.what());
    } catch (...) {
        Log::Error("Routine failed: unknown exception");
    }
}

}  // namespace engine
