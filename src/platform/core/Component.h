#pragma once

#include "platform/core/Object.h"
#include "platform/core/RoutineHost.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;
class Collider;
struct Collision;

// A behaviour attached to a scene object. The engine calls, in order: Awake when the object is
// first active in a loaded scene, OnEnable / OnDisable as it becomes active-and-enabled or stops
// being so, Start before its first Update, Update / LateUpdate every frame, FixedUpdate every
// fixed step, and OnDestroy at the end of the frame in which it was destroyed (OnDisable first).
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy of a loaded scene, and not destroyed.
    bool IsActiveAndEnabled() const { return m_Running; }

    // The registered type, if any (every component made from content has one).
    const TypeInfo* Type() const { return m_Type; }

    // Routines owned by this component; they stop when it is destroyed or its object deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults mark themselves idle, so the frame loop stops calling a phase the type never
    // overrides (most components override none of them).
    virtual void Update() { m_IdlePhases |= 1u << kUpdatePhase; }
    virtual void LateUpdate() { m_IdlePhases |= 1u << kLatePhase; }
    virtual void FixedUpdate() { m_IdlePhases |= 1u << kFixedPhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Trigger contacts, delivered after the physics step (begin, persist, end).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // The default marks itself idle too: a contact that persists for many steps reaches only the
    // components that listen to it.
    virtual void OnTriggerStay(Collider& /*other*/) { m_IdlePhases |= 1u << kStayIdle; }
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // False once the default OnTriggerStay has run: the type does not handle persisting contacts.
    bool HandlesTriggerStay() const { return (m_IdlePhases & (1u << kStayIdle)) == 0; }
    // The object moved to another parent or to another place among its siblings.
    virtual void OnPlaceInHierarchyChanged() {}
    // Application notices (focus lost/regained, paused/resumed).
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class World;
    friend class ContentLoader;

    GameObject* m_GameObject = nullptr;
    const TypeInfo* m_Type = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Running = false;  // OnEnable has run and OnDisable not yet
    bool m_Started = false;
    bool m_StartQueued = false;
    std::uint32_t m_BehaviourIndex = 0;
    static constexpr int kUpdatePhase = 0, kLatePhase = 1, kFixedPhase = 2, kPhaseCount = 3;
    static constexpr int kStayIdle = 3;  // a bit of m_IdlePhases, not a phase of the frame loop
    std::uint8_t m_IdlePhases = 0;
    std::uint32_t m_PhaseIndex[kPhaseCount] = {};
};

}  // namespace engine
