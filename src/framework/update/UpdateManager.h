#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/singleton/MonoSingleton.h"
#include "framework/update/IUpdate.h"
#include "framework/update/SpaceUpdateInfo.h"
#include "framework/update/UpdateMode.h"
#include "platform/core/Object.h"
#include "platform/core/UpdatePhases.h"

namespace MOLVE::Manager {

// The one component that takes the engine's fixed, per-frame and late calls and hands them to every
// registered IUpdate, in registration order. Passes behave as walks by index over the live lists,
// so registrations and removals made during a pass take effect in that same pass (the engine's
// phase lists, in their shifting mode).
//
// Registrants that are components are watched: one whose object has been destroyed is never
// called again and its entry is dropped, even if it never removed itself.
class UpdateManager : public MonoSingleton<UpdateManager> {
public:
    // One plain registration. `owner` is set when the registrant is a component.
    class Registrant {
    public:
        explicit Registrant(IUpdate* update);

        IUpdate* Target() const { return m_Update; }
        // The registrant while it can still be called; null once its component is destroyed.
        IUpdate* Live() const;
        const engine::Ref<engine::Component>& Owner() const { return m_Owner; }
        // A removed entry, as the dispatcher's lists mark it in place.
        bool Vacant() const { return m_Update == nullptr; }
        void Vacate() { m_Update = nullptr; }

    private:
        IUpdate* m_Update;
        engine::Ref<engine::Component> m_Owner;
        bool m_IsComponent;
    };

    using UpdateLists = engine::UpdatePhases<Registrant, kUpdateModeCount>;

    UpdateManager() = default;

    void Regist(IUpdate* update, UpdateMode mode = UpdateMode::Update);
    void Remove(IUpdate* update, UpdateMode mode = UpdateMode::Update);
    void Regist(IUpdate* update, float interval, UpdateMode mode = UpdateMode::Update);
    void RemoveSpaceUpdate(IUpdate* update, UpdateMode mode = UpdateMode::Update);

    // Dispatches one phase: plain registrations, then interval registrations.
    void Update(UpdateMode mode);

    // The plain registrations of every phase, for inspection tools.
    const UpdateLists& inspectorMap() const { return updateMap; }

    // The game clock: scaled game time, the fixed-step clock inside a fixed step.
    static float GameClock();

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct SpaceEntry {
        SpaceUpdateInfo info;
        Registrant who;
        bool Vacant() const { return who.Vacant(); }
        void Vacate() { who.Vacate(); }
    };

    void DispatchPlain(std::size_t phase);
    void DispatchSpaced(std::size_t phase);
    static void Call(IUpdate& target, const engine::Ref<engine::Component>& owner);
    // Entries of destroyed registrants are swept here when no pass of that phase is running.
    void SweepGone(std::size_t phase);

    UpdateLists updateMap{engine::PassMode::Shifting};
    engine::UpdatePhases<SpaceEntry, kUpdateModeCount> spaceUpdateMap{engine::PassMode::Shifting};
    std::array<int, kUpdateModeCount> m_PassDepth{};
};

}  // namespace MOLVE::Manager
