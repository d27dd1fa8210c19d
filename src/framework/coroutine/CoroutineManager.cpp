#include "framework/coroutine/CoroutineManager.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"

namespace MOLVE::Coroutine {

namespace {

void ReportFailure(const char* what) {
    Extend::Error(std::string("CoroutineManager: a routine threw and was dropped: ") + what);
}

}  // namespace

CoroutineManager::CoroutineManager() {
    coroutinesToStop.reserve(16);
}

Coroutine CoroutineManager::Start(Routine routine) {
    const engine::SlotHandle handle = m_Entries.Insert();
    const std::uint32_t slot = handle.slot;
    Entry& entry = m_Entries[slot];
    entry.routine = std::move(routine);
    entry.prev = m_Tail;
    entry.next = kNone;
    if (m_Tail != kNone) {
        m_Entries[m_Tail].next = slot;
    } else {
        m_Head = slot;
    }
    m_Tail = slot;
    return Coroutine(this, slot, handle.generation);
}

void CoroutineManager::Stop(Coroutine coroutine) {
    if (Find(coroutine) == nullptr) return;
    if (std::find(coroutinesToStop.begin(), coroutinesToStop.end(), coroutine) != coroutinesToStop.end())
        return;
    coroutinesToStop.push_back(coroutine);
}

void CoroutineManager::UpdateCoroutine() {
    if (m_InPass) return;
    m_InPass = true;
    std::uint32_t current = m_Head;
    while (current != kNone) {
        bool finished = m_Entries[current].routine.Empty() || IsStopRequested(current);
        if (!finished) {
            try {
                finished = !Advance(current);
            } catch (const std::exception& error) {
                ReportFailure(error.what());
                finished = true;
            } catch (...) {
                ReportFailure("unknown exception");
                finished = true;
            }
        }
        // Read after the step, so routines it started are reached in this pass.
        const std::uint32_t next = m_Entries[current].next;
        if (finished) Drop(current);
        current = next;
    }
    m_InPass = false;
}

void CoroutineManager::StopAll() {
    for (std::uint32_t slot = m_Head; slot != kNone; slot = m_Entries[slot].next) {
        StopRoutine(Coroutine(this, slot, m_Entries.Generation(slot)));
    }
}

CoroutineManager::Entry* CoroutineManager::Find(const Coroutine& coroutine) {
    if (coroutine.m_Manager != this) return nullptr;
    return m_Entries.Get(engine::SlotHandle{coroutine.m_Slot, coroutine.m_Generation});
}

const CoroutineManager::Entry* CoroutineManager::Find(const Coroutine& coroutine) const {
    return const_cast<CoroutineManager*>(this)->Find(coroutine);
}

bool CoroutineManager::MoveNext(Coroutine coroutine) {
    if (Find(coroutine) == nullptr) return false;
    return Advance(coroutine.m_Slot);
}

void CoroutineManager::StopRoutine(Coroutine coroutine) {
    Entry* entry = Find(coroutine);
    if (entry == nullptr) return;
    // A routine stopping itself is still on the stack; its frame goes once the step returns.
    if (entry->stepping) {
        entry->emptyAfterStep = true;
        return;
    }
    entry->routine.Reset();
}

bool CoroutineManager::IsDone(const Coroutine& coroutine) const {
    const Entry* entry = Find(coroutine);
    if (entry == nullptr) return true;
    if (entry->emptyAfterStep) return true;
    return entry->routine.Ended() || IsStopRequested(coroutine.m_Slot);
}

bool CoroutineManager::Advance(std::uint32_t slot) {
    Entry& entry = m_Entries[slot];
    if (entry.routine.Ended()) return false;
    if (entry.stepping) throw engine::InvalidOperation("A routine cannot step itself");
    if (IWait* wait = entry.routine.Current(); wait != nullptr && !wait->Tick()) return true;

    // Clears the stepping mark however the step ends, and carries out a Stop() made during it.
    struct StepScope {
        Entry& entry;
        ~StepScope() {
            entry.stepping = false;
            if (!entry.emptyAfterStep) return;
            entry.emptyAfterStep = false;
            entry.routine.Reset();
        }
    };
    entry.stepping = true;
    const StepScope scope{entry};
    return entry.routine.MoveNext();
}

bool CoroutineManager::IsStopRequested(std::uint32_t slot) const {
    const std::uint32_t generation = m_Entries.Generation(slot);
    for (const Coroutine& request : coroutinesToStop) {
        if (request.m_Slot == slot && request.m_Generation == generation) return true;
    }
    return false;
}

void CoroutineManager::Drop(std::uint32_t slot) {
    Entry& entry = m_Entries[slot];
    if (entry.prev != kNone) {
        m_Entries[entry.prev].next = entry.next;
    } else {
        m_Head = entry.next;
    }
    if (entry.next != kNone) {
        m_Entries[entry.next].prev = entry.prev;
    } else {
        m_Tail = entry.prev;
    }
    ForgetStopRequests(slot);
    m_Entries.Retire(slot);
    entry.prev = kNone;
    entry.next = kNone;
    // The body's destructors may start routines of their own; the entry is already out of the list,
    // and its slot is handed back only once they are done.
    Routine finished = std::move(entry.routine);
    finished.Reset();
    m_Entries.Free(slot);
}

void CoroutineManager::ForgetStopRequests(std::uint32_t slot) {
    const std::uint32_t generation = m_Entries.Generation(slot);
    std::erase_if(coroutinesToStop, [&](const Coroutine& request) {
        return request.m_Slot == slot && request.m_Generation == generation;
    });
}

}  // namespace MOLVE::Coroutine
