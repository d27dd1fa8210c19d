#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineServices.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/Scene.h"
#include "platform/core/UpdatePhases.h"

namespace engine {

class Component;
class GameObject;
class InputSource;
class KeyValueStore;
class Renderer;
class Transform;

// A part of the engine stepped by the frame loop (physics, tweens, renderer glue...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // First thing in a frame, before any component runs (the input state polls its source here).
    virtual void OnFrameStart(std::int64_t /*frame*/) {}
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnUpdate(float /*dt*/) {}
    virtual void OnLateUpdate(float /*dt*/) {}
    virtual void OnEndOfFrame() {}
};

// What draws a finished frame; the renderer interface derives from it.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    virtual void Render(World& world) = 0;
};

struct WorldConfig {
    // Headless runs step a fixed 1/60 s per frame, so a run is a function of its seed and input.
    float headlessFrameDelta = 1.0f / 60.0f;
    std::uint32_t seed = 1;
    // Where content is read and files are written (see Paths); empty is the default.
    std::string assetsDirectory;
    std::string dataDirectory;
    // The device's store for this world, the caller's to open before and close after it; null
    // gives the world an empty store of its own (in memory until opened), closed with the world.
    KeyValueStore* store = nullptr;
};

// The running engine: scenes and their objects, the component lifecycle and the frame loop.
// One at a time; tests make one per test. It owns its services (EngineServices): the object table,
// time, random, the screen, and the table of higher-layer services (physics, tweens, audio,
// haptics, input, game managers), so nothing of one world leaks into the next.
//
// Frame order: input -> fixed steps (0.02 s of scaled time, accumulated) -> update (pending Starts,
// engine routines, component Update, systems) -> late update -> end of frame (deferred
// destruction, scene operations, store flush) -> render.
class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Get();
    static bool Exists();

    // One frame. `realDelta` < 0 uses the headless fixed frame delta.
    void Step(float realDelta = -1.0f);
    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    // Steps until `done` holds or `maxFrames` have run; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames);

    RoutineHost& Routines() { return m_Routines; }
    EngineServices& Services() { return m_Services; }
    KeyValueStore& Store() { return m_Services.store; }
    // This world's service of type T, made on first use (see ServiceTable).
    template <typename T>
    T& Service() {
        return m_Services.services.Get<T>();
    }
    // Templated for the same reason as SetRenderer: S is an InputSource at the caller, which makes
    // the world's input state at once, so the source is polled from the next frame on.
    template <typename S>
    void SetInputSource(S* source) {
        m_Input = source;
        if (source != nullptr) source->AttachTo(*this);
    }
    void SetInputSource(std::nullptr_t) { m_Input = nullptr; }
    InputSource* GetInputSource() const { return m_Input; }
    // Templated so that the core needs no renderer header: R is a Renderer (or derived) at the
    // caller, which converts it to both views.
    template <typename R>
    void SetRenderer(R* renderer) {
        m_Renderer = renderer;
        m_Presenter = renderer;
    }
    void SetRenderer(std::nullptr_t) {
        m_Renderer = nullptr;
        m_Presenter = nullptr;
    }
    Renderer* GetRenderer() const { return m_Renderer; }
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Application notices, forwarded to every running component.
    void NotifyApplicationFocus(bool focused);
    void NotifyApplicationPause(bool paused);

    // Lifecycle entry points used by GameObject, Component and the scene manager.
    void Destroy(Object* object);
    // Destroyed at the end of the first frame whose game time is `delay` seconds later.
    void Destroy(Object* object, float delay);
    void DestroyImmediate(Object* object);
    void OnHierarchyActivated(GameObject& object);
    void OnHierarchyDeactivated(GameObject& object);
    void OnComponentEnabledChanged(Component& component);
    void OnComponentAdded(Component& component);
    bool IsLive(const GameObject& object) const;  // in a loaded scene, not a template

    std::size_t BehaviourCount() const { return m_Behaviours.size(); }
    std::int64_t Frame() const { return m_Frame; }

    // Scenes (the scene manager's storage).
    struct SceneData {
        int handle = 0;
        std::string name;
        std::string path;
        int buildIndex = -1;
        bool loaded = false;
        bool templates = false;  // the store of loaded templates: never live
        std::vector<std::unique_ptr<GameObject>> roots;
    };
    SceneData* FindScene(int handle);
    SceneData& CreateSceneData(std::string name, std::string path, int buildIndex, bool templates = false);
    SceneData& ActiveScene();
    int ActiveSceneHandle() const { return m_ActiveScene; }
    void SetActiveSceneHandle(int handle) { m_ActiveScene = handle; }
    SceneData& DontDestroyOnLoadScene();
    int DontDestroyOnLoadHandle() const { return m_DontDestroyScene; }
    SceneData& TemplateScene();
    std::vector<std::unique_ptr<SceneData>>& Scenes() { return m_Scenes; }
    // Scene operations run at the end of the frame; `frames` later at the earliest.
    void QueueEndOfFrame(std::function<bool()> operation);

    // Ownership moves of roots between scenes and parents.
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void AttachRoot(std::unique_ptr<GameObject> object, SceneData& scene);
    void AttachChild(std::unique_ptr<GameObject> object, GameObject& parent, int index = -1);

private:
    void RunFixedSteps(float scaledDelta);
    void RunStarts();
    void EndOfFrame();
    void FreeDestroyed(GameObject& object);
    void TakeFromQueue(Object& object);
    void RunDestroyHandlers(GameObject& object);
    void RunDestroyHandlers(Component& component);
    void Enable(Component& c);
    void Disable(Component& c);
    void Unlist(Component& c);
    void RunPhase(int phase, const char* what, void (Component::*method)());
    void Awake(Component& c);
    void DestroyAll();
    template <typename Fn>
    void Guard(const char* what, Component& c, Fn&& fn);

    // First member: built before and destroyed after everything else the world holds.
    EngineServices m_Services;
    WorldConfig m_Config;
    RoutineHost m_Routines;
    InputSource* m_Input = nullptr;
    Renderer* m_Renderer = nullptr;
    FramePresenter* m_Presenter = nullptr;
    std::vector<EngineSystem*> m_Systems;
    // Running components, in enable order; those enabled during a notice hear it too.
    PhaseList<Component*> m_Behaviours{PassMode::Growing};
    // Per phase (update, late update, fixed update): the running components that override it, in
    // enable order; those enabled during a pass wait for the next frame.
    UpdatePhases<Component*, 3> m_PhaseLists{PassMode::Live};
    std::vector<Ref<Component>> m_PendingStart;
    std::vector<Ref<Component>> m_StartScratch;
    std::vector<Object*> m_DestroyQueue;
    struct DelayedDestroy {
        Ref<Object> target;
        float due;
    };
    std::vector<DelayedDestroy> m_Delayed;
    std::vector<std::function<bool()>> m_EndOfFrameOps;
    std::vector<std::unique_ptr<SceneData>> m_Scenes;
    int m_NextSceneHandle = 1;
    int m_ActiveScene = 0;
    int m_DontDestroyScene = 0;
    int m_TemplateScene = 0;
    float m_FixedAccumulator = 0;
    std::int64_t m_Frame = 0;
    bool m_ShuttingDown = false;
};

// The engine's object functions, as game code calls them.
void Destroy(Object* object, float delay = 0.0f);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);
// A deep copy; references inside the copied tree point into the copy.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
Component* InstantiateComponent(const Component& original, Transform* parent = nullptr);
// Copies the component's whole object and returns the matching component of the copy.
template <typename T>
T* Instantiate(const T& originalComponent, Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(originalComponent, parent));
}

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {

// The first component of type T on an object active in a loaded scene (scene order, then depth
// first), or null.
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    World& world = World::Get();
    std::vector<T*> found;
    for (auto& scene : world.Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) {
            scene->roots[i]->template GetComponentsInChildren<T>(found, includeInactive);
            for (T* c : found)
                if (includeInactive || c->Enabled()) return c;
        }
    }
    return nullptr;
}

template <typename T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    out.clear();
    std::vector<T*> part;
    for (auto& scene : World::Get().Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) {
            scene->roots[i]->template GetComponentsInChildren<T>(part, includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
}

}  // namespace engine
