#include "framework/timer/TimeHelp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/coroutine/WaitForSeconds.h"

using MOLVE::Coroutine::CoroutineManager;
using MOLVE::Coroutine::Routine;
using MOLVE::Coroutine::WaitForSeconds;

namespace {

enum class IDState : std::uint8_t { Free, Running, Finished };

struct IDTable {
    // IDMap: indexed by ID, since IDs are always the smallest free integers.
    std::vector<IDState> IDMap;
    std::size_t held = 0;
    // IDs an end action still waits for; one entry per waiting End.
    std::vector<std::int32_t> IDEndList;
};

// Never dropped: routines still scheduled at exit finish (and touch the table) while statics go.
IDTable& Table() {
    static IDTable* const table = new IDTable();
    return *table;
}

bool AwaitsEnd(std::int32_t id) {
    const auto& list = Table().IDEndList;
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// The timer's claim on its ID: marks it finished when the timer ends, however that happens (its last
// step, an exception in one of its callbacks, or the scheduler dropping it).
class TimeHelp::IDLease {
public:
    explicit IDLease(std::int32_t id) : m_Id(id), m_Active(true) {}
    IDLease(IDLease&& other) noexcept : m_Id(other.m_Id), m_Active(std::exchange(other.m_Active, false)) {}
    IDLease(const IDLease&) = delete;
    IDLease& operator=(const IDLease&) = delete;
    IDLease& operator=(IDLease&&) = delete;
    ~IDLease() { Finish(); }

    void Finish() {
        if (std::exchange(m_Active, false)) MarkFinished(m_Id);
    }

private:
    std::int32_t m_Id;
    bool m_Active;
};

// An end watcher's entry in IDEndList, taken out once (when the end action ran, or when the watcher
// ends otherwise) so a dropped watcher cannot hold its ID for ever.
class TimeHelp::EndLease {
public:
    EndLease(std::int32_t id, bool listed) : m_Id(id), m_Listed(listed) {}
    EndLease(EndLease&& other) noexcept : m_Id(other.m_Id), m_Listed(std::exchange(other.m_Listed, false)) {}
    EndLease(const EndLease&) = delete;
    EndLease& operator=(const EndLease&) = delete;
    EndLease& operator=(EndLease&&) = delete;
    ~EndLease() { Release(); }

    std::int32_t Id() const { return m_Id; }
    bool Watching() const { return m_Listed; }

    void Release() {
        if (!std::exchange(m_Listed, false)) return;
        auto& list = Table().IDEndList;
        const auto found = std::find(list.begin(), list.end(), m_Id);
        if (found != list.end()) list.erase(found);
    }

private:
    std::int32_t m_Id;
    bool m_Listed;
};

std::int32_t TimeHelp::Delay(const void*, Action action, float time) {
    return StartDelay(Tie{}, std::move(action), time);
}

std::int32_t TimeHelp::Repeat(const void*, CountAction action, std::int32_t time, float wait) {
    return StartRepeat(Tie{}, std::move(action), time, wait);
}

std::int32_t TimeHelp::Repeat(const void*, Action action, Condition shouldContinue, float wait) {
    return StartRepeat(Tie{}, std::move(action), std::move(shouldContinue), wait);
}

std::int32_t TimeHelp::RepeatConstant(const void* com, Action action, bool shouldContinue, float wait) {
    return Repeat(com, std::move(action), Condition([shouldContinue] { return shouldContinue; }), wait);
}

std::int32_t TimeHelp::Wait(const void*, Condition WaitAction) {
    return StartWait(Tie{}, std::move(WaitAction));
}

void TimeHelp::End(std::int32_t id, Action EndAction, float wait) {
    StartEnd(id, Tie{}, std::move(EndAction), wait);
}

std::int32_t TimeHelp::Delay(Owner owner, Action action, float time) {
    return StartDelay(Tie{owner, true}, std::move(action), time);
}

std::int32_t TimeHelp::Repeat(Owner owner, CountAction action, std::int32_t time, float wait) {
    return StartRepeat(Tie{owner, true}, std::move(action), time, wait);
}

std::int32_t TimeHelp::Repeat(Owner owner, Action action, Condition shouldContinue, float wait) {
    return StartRepeat(Tie{owner, true}, std::move(action), std::move(shouldContinue), wait);
}

std::int32_t TimeHelp::RepeatConstant(Owner owner, Action action, bool shouldContinue, float wait) {
    return Repeat(owner, std::move(action), Condition([shouldContinue] { return shouldContinue; }), wait);
}

std::int32_t TimeHelp::Wait(Owner owner, Condition WaitAction) {
    return StartWait(Tie{owner, true}, std::move(WaitAction));
}

void TimeHelp::End(std::int32_t id, Owner owner, Action EndAction, float wait) {
    StartEnd(id, Tie{owner, true}, std::move(EndAction), wait);
}

std::int32_t TimeHelp::StartDelay(Tie tie, Action action, float time) {
    const std::int32_t id = DistributeID();
    return Launch(CDelay(IDLease(id), tie, std::move(action), time), id);
}

std::int32_t TimeHelp::StartRepeat(Tie tie, CountAction action, std::int32_t time, float wait) {
    const std::int32_t id = DistributeID();
    return Launch(CRepeat(IDLease(id), tie, std::move(action), time, wait), id);
}

std::int32_t TimeHelp::StartRepeat(Tie tie, Action action, Condition shouldContinue, float wait) {
    const std::int32_t id = DistributeID();
    return Launch(CRepeat(IDLease(id), tie, std::move(action), std::move(shouldContinue), wait), id);
}

std::int32_t TimeHelp::StartWait(Tie tie, Condition WaitAction) {
    const std::int32_t id = DistributeID();
    return Launch(CWait(IDLease(id), tie, std::move(WaitAction)), id);
}

void TimeHelp::StartEnd(std::int32_t id, Tie tie, Action EndAction, float wait) {
    // An ID not held may be handed to a new timer before the watcher's first step; watching it would
    // then wait for the wrong timer.
    const bool watch = IsHeld(id);
    if (watch) Table().IDEndList.push_back(id);
    CoroutineManager::Instance()->Start(CEnd(EndLease(id, watch), tie, std::move(EndAction), wait));
}

bool TimeHelp::IsHeld(std::int32_t id) {
    const auto& map = Table().IDMap;
    return id >= 0 && static_cast<std::size_t>(id) < map.size() &&
           map[static_cast<std::size_t>(id)] != IDState::Free;
}

bool TimeHelp::IsRunning(std::int32_t id) {
    const auto& map = Table().IDMap;
    return id >= 0 && static_cast<std::size_t>(id) < map.size() &&
           map[static_cast<std::size_t>(id)] == IDState::Running;
}

std::size_t TimeHelp::HeldCount() {
    return Table().held;
}

std::size_t TimeHelp::TableSize() {
    return Table().IDMap.size();
}

std::size_t TimeHelp::PendingEndCount() {
    return Table().IDEndList.size();
}

std::int32_t TimeHelp::DistributeID() {
    ClearID();
    return CheckID(0);
}

std::int32_t TimeHelp::CheckID(std::int32_t id) {
    auto& table = Table();
    std::size_t candidate = static_cast<std::size_t>(std::max(id, 0));
    while (candidate < table.IDMap.size() && table.IDMap[candidate] != IDState::Free) ++candidate;
    if (candidate >= table.IDMap.size()) table.IDMap.resize(candidate + 1, IDState::Free);
    table.IDMap[candidate] = IDState::Running;
    ++table.held;
    return static_cast<std::int32_t>(candidate);
}

void TimeHelp::ClearID() {
    auto& table = Table();
    for (std::size_t id = 0; id < table.IDMap.size(); ++id) {
        if (table.IDMap[id] != IDState::Finished || AwaitsEnd(static_cast<std::int32_t>(id))) continue;
        table.IDMap[id] = IDState::Free;
        --table.held;
    }
    while (!table.IDMap.empty() && table.IDMap.back() == IDState::Free) table.IDMap.pop_back();
}

void TimeHelp::MarkFinished(std::int32_t id) {
    auto& map = Table().IDMap;
    if (id < 0 || static_cast<std::size_t>(id) >= map.size()) return;
    auto& state = map[static_cast<std::size_t>(id)];
    if (state == IDState::Running) state = IDState::Finished;
}

std::int32_t TimeHelp::Launch(Routine routine, std::int32_t id) {
    CoroutineManager::Instance()->Start(std::move(routine));
    return id;
}

Routine TimeHelp::CDelay(IDLease lease, Tie tie, Action action, float time) {
    WaitForSeconds wait(time);
    co_yield wait;
    if (action && tie.Alive()) action();
    lease.Finish();
}

Routine TimeHelp::CRepeat(IDLease lease, Tie tie, CountAction action, std::int32_t time, float wait) {
    WaitForSeconds pause(wait);
    while (time > 0) {
        if (action && tie.Alive()) action(time);
        --time;
        co_yield pause;
    }
    lease.Finish();
}

// A tied repeat ends at the first test after its owner went, as if its condition had said so.
Routine TimeHelp::CRepeat(IDLease lease, Tie tie, Action action, Condition shouldContinue, float wait) {
    WaitForSeconds pause(wait);
    while (shouldContinue && tie.Alive() && shouldContinue()) {
        if (action) action();
        co_yield pause;
    }
    lease.Finish();
}

Routine TimeHelp::CEnd(EndLease lease, Tie tie, Action EndAction, float wait) {
    WaitForSeconds pause(wait);
    while (lease.Watching() && IsRunning(lease.Id())) co_yield pause;
    if (EndAction && tie.Alive()) EndAction();
    lease.Release();
}

// A tied wait is over at the first test after its owner went.
Routine TimeHelp::CWait(IDLease lease, Tie tie, Condition WaitAction) {
    co_yield nullptr;
    while (WaitAction && tie.Alive() && !WaitAction()) co_yield nullptr;
    lease.Finish();
}
