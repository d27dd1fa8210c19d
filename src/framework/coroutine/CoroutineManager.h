#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/coroutine/Coroutine.h"
#include "framework/coroutine/Routine.h"
#include "framework/singleton/Singleton.h"
#include "platform/core/SlotMap.h"

namespace MOLVE::Coroutine {

// The framework's own scheduler: every started routine gets one step per pass, in start order, and
// one pass runs per frame (from the update dispatcher). Waits therefore count steps of 0.02 s, not
// clock time.
//
// Within a pass: a routine started from inside a step is appended and gets its first step in the same
// pass; a stopped or ended routine is dropped when the pass reaches it. A routine whose step throws is
// logged and dropped; the pass goes on with the others.
class CoroutineManager final : public MOLVE::Manager::Singleton<CoroutineManager> {
public:
    // Queues the routine behind all others; nothing of it runs inside this call.
    Coroutine Start(Routine routine);
    // The handle ends at its next step. A request for a handle that is no longer scheduled is dropped.
    void Stop(Coroutine coroutine);
    // One pass over all routines. A call made from inside a step is ignored.
    void UpdateCoroutine();

    // Stops every scheduled routine (each is dropped at its next step).
    void StopAll();

    // Inspection, e.g. to prove the lists stay bounded.
    std::size_t Count() const { return m_Entries.LiveCount(); }
    std::size_t SlotCount() const { return m_Entries.SlotCount(); }
    std::size_t PendingStopCount() const { return coroutinesToStop.size(); }
    std::size_t StopListCapacity() const { return coroutinesToStop.capacity(); }

private:
    friend class MOLVE::Manager::Singleton<CoroutineManager>;
    friend class Coroutine;

    static constexpr std::uint32_t kNone = UINT32_MAX;

    // One scheduled routine; slots are reused once their routine is dropped, with a new generation
    // so old handles read as done.
    struct Entry {
        Routine routine;
        std::uint32_t prev = kNone;
        std::uint32_t next = kNone;
        bool stepping = false;
        bool emptyAfterStep = false;
    };

    CoroutineManager();

    Entry* Find(const Coroutine& coroutine);
    const Entry* Find(const Coroutine& coroutine) const;
    bool MoveNext(Coroutine coroutine);
    void StopRoutine(Coroutine coroutine);
    bool IsDone(const Coroutine& coroutine) const;

    bool Advance(std::uint32_t slot);
    bool IsStopRequested(std::uint32_t slot) const;
    void Drop(std::uint32_t slot);
    void ForgetStopRequests(std::uint32_t slot);

    // Entries stay in place while a step starts new routines.
    engine::SlotMap<Entry> m_Entries;
    // coroutineList: linked through the entries, in start order.
    std::uint32_t m_Head = kNone;
    std::uint32_t m_Tail = kNone;
    std::vector<Coroutine> coroutinesToStop;
    bool m_InPass = false;
};

}  // namespace MOLVE::Coroutine
