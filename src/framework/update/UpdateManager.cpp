#include "framework/update/UpdateManager.h"

#include <exception>
#include <string>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

CROWDBUS_REGISTER_COMPONENT(MOLVE::Manager::UpdateManager)

namespace MOLVE::Manager {
namespace {

// Room for the registrants of a busy level, so registering in steady play does not allocate.
constexpr std::size_t kReservedPerPhase = 256;

std::size_t PhaseOf(UpdateMode mode) {
    const auto phase = static_cast<std::size_t>(mode);
    if (phase >= kUpdateModeCount) {
        throw engine::ArgumentError("Unknown UpdateMode " + std::to_string(static_cast<std::int32_t>(mode)));
    }
    return phase;
}

}  // namespace

UpdateManager::Registrant::Registrant(IUpdate* update) : m_Update(update), m_IsComponent(false) {
    if (auto* component = dynamic_cast<engine::Component*>(update)) {
        m_Owner = component;
        m_IsComponent = true;
    }
}

IUpdate* UpdateManager::Registrant::Live() const {
    if (m_IsComponent && m_Owner.Get() == nullptr) return nullptr;
    return m_Update;
}

float UpdateManager::GameClock() {
    return engine::Time::InFixedStep() ? engine::Time::fixedTime() : engine::Time::time();
}

void UpdateManager::Awake() {
    MonoSingleton::Awake();
    if (!IsAlive()) return;  // a duplicate, already on its way out
    updateMap.Reserve(kReservedPerPhase);
    spaceUpdateMap.Reserve(kReservedPerPhase);
}

void UpdateManager::FixedUpdate() {
    Update(UpdateMode::FixedStep);
}

void UpdateManager::Update() {
    MOLVE::Coroutine::CoroutineManager::Instance()->UpdateCoroutine();
    Update(UpdateMode::Update);
}

void UpdateManager::LateUpdate() {
    Update(UpdateMode::Late);
}

void UpdateManager::Regist(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    SweepGone(phase);
    auto& list = updateMap[phase];
    if (list.Contains([&](const Registrant& r) { return r.Live() == update; })) return;
    Registrant registrant(update);
    if (registrant.Live() == nullptr) return;  // a destroyed component would never be called
    list.Add(registrant);
}

void UpdateManager::Remove(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    auto& list = updateMap[phase];
    // A live entry first: a destroyed registrant's address may since belong to a new one.
    if (!list.RemoveFirst([&](const Registrant& r) { return r.Live() == update; }))
        list.RemoveFirst([&](const Registrant& r) { return r.Target() == update; });
    list.Compact();
}

void UpdateManager::Regist(IUpdate* update, float interval, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    SweepGone(phase);
    auto& list = spaceUpdateMap[phase];
    if (list.Contains([&](const SpaceEntry& e) { return e.who.Live() == update; })) return;
    Registrant registrant(update);
    if (registrant.Live() == nullptr) return;
    list.Add(SpaceEntry{SpaceUpdateInfo(update, interval, GameClock()), registrant});
}

void UpdateManager::RemoveSpaceUpdate(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    auto& list = spaceUpdateMap[phase];
    if (!list.RemoveFirst([&](const SpaceEntry& e) { return e.who.Live() == update; }))
        list.RemoveFirst([&](const SpaceEntry& e) { return e.info.iupdate == update; });
    list.Compact();
}

void UpdateManager::Update(UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    ++m_PassDepth[phase];
    DispatchPlain(phase);
    DispatchSpaced(phase);
    --m_PassDepth[phase];
}

// The pass drops an entry whose registrant is gone as it meets it; the target it found alive is
// the one called. Entries must not be held across a call: it may add to the list.
void UpdateManager::DispatchPlain(std::size_t phase) {
    IUpdate* target = nullptr;
    updateMap[phase].Run(
        [&target](const Registrant& r) {
            target = r.Live();
            return target == nullptr;
        },
        [&target](Registrant& r, engine::PhaseList<Registrant>::Token) {
            const engine::Ref<engine::Component> owner = r.Owner();
            Call(*target, owner);
        });
}

void UpdateManager::DispatchSpaced(std::size_t phase) {
    auto& list = spaceUpdateMap[phase];
    // The clock stands still during a pass (only the frame loop moves it), so it is read once.
    const float now = GameClock();
    IUpdate* target = nullptr;
    list.Run(
        [&target](const SpaceEntry& e) {
            target = e.who.Live();
            return target == nullptr;
        },
        [&](SpaceEntry& e, engine::PhaseList<SpaceEntry>::Token token) {
            if (now - e.info.lastUpdateTime <= e.info.interval) return;
            const engine::Ref<engine::Component> owner = e.who.Owner();
            Call(*target, owner);
            // The time of this call, not last + interval: late frames are not made up. Nothing to
            // stamp when the call removed the entry.
            if (SpaceEntry* after = list.At(token)) after->info.lastUpdateTime = now;
        });
}

void UpdateManager::Call(IUpdate& target, const engine::Ref<engine::Component>& owner) {
    // One failing registrant must not starve the ones after it, frame after frame.
    try {
        target.GameUpdate();
    } catch (const std::exception& e) {
        const engine::Component* const component = owner.Get();
        Extend::Error(
            "Exception in GameUpdate" +
            (component != nullptr ? " on '" + component->gameObject().Name() + "'" : std::string()) + ": " +
            e.what());
    } catch (...) {
        const engine::Component* const component = owner.Get();
        Extend::Error("Exception in GameUpdate" + (component != nullptr
                                                       ? " on '" + component->gameObject().Name() + "'"
                                                       : std::string()));
    }
}

void UpdateManager::SweepGone(std::size_t phase) {
    if (m_PassDepth[phase] > 0) return;  // the pass drops them itself, without shifting its walk
    updateMap[phase].RemoveAll([](const Registrant& r) { return r.Live() == nullptr; });
    updateMap[phase].Compact();
    spaceUpdateMap[phase].RemoveAll([](const SpaceEntry& e) { return e.who.Live() == nullptr; });
    spaceUpdateMap[phase].Compact();
}

}  // namespace MOLVE::Manager
