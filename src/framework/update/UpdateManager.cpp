#include "framework/update/UpdateManager.h"

#include <algorithm>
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

UpdateManager::Registrant::Registrant(IUpdate* update)
    : m_Update(update), m_IsComponent(false) {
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
    for (std::size_t phase = 0; phase < kUpdateModeCount; ++phase) {
        updateMap[phase].reserve(kReservedPerPhase);
        spaceUpdateMap[phase].reserve(kReservedPerPhase);
    }
}

void UpdateManager::FixedUpdate() { Update(UpdateMode::FixedStep); }

void UpdateManager::Update() {
    MOLVE::Coroutine::CoroutineManager::Instance()->UpdateCoroutine();
    Update(UpdateMode::Update);
}

void UpdateManager::LateUpdate() { Update(UpdateMode::Late); }

void UpdateManager::Regist(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    SweepGone(phase);
    std::vector<Registrant>& list = updateMap[phase];
    const bool held = std::any_of(list.begin(), list.end(), [&](const Registrant& r) { return r.Live() == update; });
    if (held) return;
    Registrant registrant(update);
    if (registrant.Live() == nullptr) return;  // a destroyed component would never be called
    list.push_back(registrant);
}

void UpdateManager::Remove(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    std::vector<Registrant>& list = updateMap[phase];
    // A live entry first: a destroyed registrant's address may since belong to a new one.
    auto it = std::find_if(list.begin(), list.end(), [&](const Registrant& r) { return r.Live() == update; });
    if (it == list.end()) {
        it = std::find_if(list.begin(), list.end(), [&](const Registrant& r) { return r.Target() == update; });
    }
    if (it != list.end()) list.erase(it);
}

void UpdateManager::Regist(IUpdate* update, float interval, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    SweepGone(phase);
    std::vector<SpaceEntry>& list = spaceUpdateMap[phase];
    const bool held = std::any_of(list.begin(), list.end(), [&](const SpaceEntry& e) { return e.who.Live() == update; });
    if (held) return;
    Registrant registrant(update);
    if (registrant.Live() == nullptr) return;
    list.push_back(SpaceEntry{SpaceUpdateInfo(update, interval, GameClock()), registrant, m_NextSerial++});
}

void UpdateManager::RemoveSpaceUpdate(IUpdate* update, UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    if (update == nullptr) return;
    std::vector<SpaceEntry>& list = spaceUpdateMap[phase];
    auto it = std::find_if(list.begin(), list.end(), [&](const SpaceEntry& e) { return e.who.Live() == update; });
    if (it == list.end()) {
        it = std::find_if(list.begin(), list.end(), [&](const SpaceEntry& e) { return e.info.iupdate == update; });
    }
    if (it != list.end()) list.erase(it);
}

void UpdateManager::Update(UpdateMode mode) {
    const std::size_t phase = PhaseOf(mode);
    ++m_PassDepth[phase];
    DispatchPlain(phase);
    DispatchSpaced(phase);
    --m_PassDepth[phase];
}

void UpdateManager::DispatchPlain(std::size_t phase) {
    std::vector<Registrant>& list = updateMap[phase];
    // By index over the live list, its length read again after every call: a call may append or
    // remove entries. Entries must not be held across a call.
    for (std::size_t i = 0; i < list.size();) {
        IUpdate* const target = list[i].Live();
        if (target == nullptr) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const engine::Ref<engine::Component> owner = list[i].Owner();
        Call(*target, owner);
        ++i;
    }
}

void UpdateManager::DispatchSpaced(std::size_t phase) {
    std::vector<SpaceEntry>& list = spaceUpdateMap[phase];
    for (std::size_t i = 0; i < list.size();) {
        IUpdate* const target = list[i].who.Live();
        if (target == nullptr) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float now = GameClock();
        if (now - list[i].info.lastUpdateTime <= list[i].info.interval) {
            ++i;
            continue;
        }
        const std::uint64_t serial = list[i].serial;
        const engine::Ref<engine::Component> owner = list[i].who.Owner();
        Call(*target, owner);
        // The time of this call, not last + interval: late frames are not made up.
        StampAfterCall(list, i, serial, GameClock());
        ++i;
    }
}

void UpdateManager::StampAfterCall(std::vector<SpaceEntry>& list, std::size_t index, std::uint64_t serial, float now) {
    if (index < list.size() && list[index].serial == serial) {
        list[index].info.lastUpdateTime = now;
        return;
    }
    // Entries before it were removed during the call (appends land behind it): look below.
    for (std::size_t i = std::min(index, list.size()); i-- > 0;) {
        if (list[i].serial == serial) {
            list[i].info.lastUpdateTime = now;
            return;
        }
    }
}

void UpdateManager::Call(IUpdate& target, const engine::Ref<engine::Component>& owner) {
    // One failing registrant must not starve the ones after it, frame after frame.
    try {
        target.GameUpdate();
    } catch (const std::exception& e) {
        const engine::Component* const component = owner.Get();
        Extend::Error("Exception in GameUpdate" +
                      (component != nullptr ? " on '" + component->gameObject().Name() + "'" : std::string()) +
                      ": " + e.what());
    } catch (...) {
        const engine::Component* const component = owner.Get();
        Extend::Error("Exception in GameUpdate" +
                      (component != nullptr ? " on '" + component->gameObject().Name() + "'" : std::string()));
    }
}

void UpdateManager::SweepGone(std::size_t phase) {
    if (m_PassDepth[phase] > 0) return;  // the pass drops them itself, without shifting its walk
    std::erase_if(updateMap[phase], [](const Registrant& r) { return r.Live() == nullptr; });
    std::erase_if(spaceUpdateMap[phase], [](const SpaceEntry& e) { return e.who.Live() == nullptr; });
}

}  // namespace MOLVE::Manager
