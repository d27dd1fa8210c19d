#include "platform/core/World.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace engine {
namespace {

std::string TypeNameOf(const Component& c) {
    if (const TypeInfo* t = c.Type()) return t->Name();
    if (const TypeInfo* t = TypeRegistry::Instance().TypeOf(c)) return t->Name();
    return typeid(c).name();
}

template <typename Fn>
void ForEachDepthFirst(GameObject& object, Fn&& fn) {
    fn(object);
    // By index: handlers may add children while we walk.
    for (std::size_t i = 0; i < object.Children().size(); ++i) ForEachDepthFirst(*object.Children()[i], fn);
}
}  // namespace

World::World(WorldConfig config)
    : m_Services(*this, config.seed, PathState{config.assetsDirectory, config.dataDirectory}, config.store),
      m_Config(std::move(config)) {
    if (detail::g_CurrentServices != nullptr) throw InvalidOperation("a World already exists");
    detail::g_CurrentServices = &m_Services;
    m_Behaviours.Reserve(4096);
    m_PhaseLists.Reserve(1024);
    m_PendingStart.reserve(1024);
    m_StartScratch.reserve(1024);
    m_DestroyQueue.reserve(1024);
    SceneData& first = CreateSceneData("Untitled", "", -1);
    first.loaded = true;
    m_ActiveScene = first.handle;
}

// Teardown order: objects (with their disable and destroy handlers), routines, cached assets, the
// store's last flush, then the services newest first (game managers, then the engine's physics,
// tweens, audio and input), and last the object table and core state (members).
World::~World() {
    m_ShuttingDown = true;
    DestroyAll();
    m_Routines.StopAll();
    // Cached assets and templates belong to this world; the next one reads its content afresh.
    Resources::ClearCache();
    m_Services.store.FlushIfDirty();
    m_Systems.clear();
    m_Services.services.Clear();
    detail::g_CurrentServices = nullptr;
}

World& World::Get() {
    if (detail::g_CurrentServices == nullptr) throw InvalidOperation("no World exists");
    return detail::g_CurrentServices->world;
}

bool World::Exists() {
    return detail::g_CurrentServices != nullptr;
}

template <typename Fn>
void World::Guard(const char* what, Component& c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Exception in " + TypeNameOf(c) + "." + what + " on '" + c.gameObject().Name() +
                   "': " + e.what());
    } catch (...) {
        Log::Error("Exception in " + TypeNameOf(c) + "." + what + " on '" + c.gameObject().Name() + "'");
    }
}

// ---- frame loop ----

void World::Step(float realDelta) {
    ++m_Frame;
    const float unscaled = realDelta < 0 ? m_Config.headlessFrameDelta : realDelta;
    TimeState& clock = m_Services.time;
    clock.frameCount = m_Frame;
    clock.unscaledDeltaTime = unscaled;
    clock.unscaledTime += unscaled;
    clock.deltaTime = unscaled * clock.timeScale;
    clock.time += clock.deltaTime;
    const float delta = clock.deltaTime;

    for (std::size_t i = 0; i < m_Systems.size(); ++i) m_Systems[i]->OnFrameStart(m_Frame);

    RunStarts();
    RunFixedSteps(delta);

    RunStarts();
    m_Routines.Step();
    RunPhase(Component::kUpdatePhase, "Update", &Component::Update);
    for (std::size_t i = 0; i < m_Systems.size(); ++i) m_Systems[i]->OnUpdate(delta);

    RunPhase(Component::kLatePhase, "LateUpdate", &Component::LateUpdate);
    for (std::size_t i = 0; i < m_Systems.size(); ++i) m_Systems[i]->OnLateUpdate(delta);

    EndOfFrame();
    if (m_Presenter != nullptr) m_Presenter->Render(*this);
}

bool World::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

void World::RunFixedSteps(float scaledDelta) {
    m_FixedAccumulator += scaledDelta;
    // Guard against a spiral after a long stall: at most 10 fixed steps per frame.
    int steps = 0;
    while (m_FixedAccumulator >= Time::kFixedDeltaTime && steps < 10) {
        m_FixedAccumulator -= Time::kFixedDeltaTime;
        ++steps;
        TimeState& clock = m_Services.time;
        clock.inFixed = true;
        const float frameDelta = clock.deltaTime;
        clock.deltaTime = Time::kFixedDeltaTime;
        clock.fixedTime += Time::kFixedDeltaTime;
        RunPhase(Component::kFixedPhase, "FixedUpdate", &Component::FixedUpdate);
        for (std::size_t i = 0; i < m_Systems.size(); ++i) m_Systems[i]->OnFixedStep(Time::kFixedDeltaTime);
        clock.deltaTime = frameDelta;
        clock.inFixed = false;
    }
    if (steps == 10) m_FixedAccumulator = 0;
}

void World::RunPhase(int phase, const char* what, void (Component::*method)()) {
    auto& list = m_PhaseLists[static_cast<std::size_t>(phase)];
    const std::uint8_t idle = static_cast<std::uint8_t>(1u << phase);
    list.Run([&](Component* c, PhaseList<Component*>::Token token) {
        if (!c->m_Started || !c->IsAlive()) return;
        Guard(what, *c, [&] { (c->*method)(); });
        // The type does not override this phase: never call it again.
        if ((c->m_IdlePhases & idle) != 0) list.Remove(token, c);
    });
}

void World::RunStarts() {
    if (m_PendingStart.empty()) return;
    m_StartScratch.swap(m_PendingStart);
    for (const Ref<Component>& ref : m_StartScratch) {
        Component* c = ref.Get();
        if (c == nullptr) continue;
        c->m_StartQueued = false;
        if (!c->m_Running || c->m_Started) continue;  // queued again when next enabled
        c->m_Started = true;
        Guard("Start", *c, [&] { c->Start(); });
    }
    m_StartScratch.clear();
}

void World::EndOfFrame() {
    if (!m_Delayed.empty()) {
        for (std::size_t i = 0; i < m_Delayed.size();) {
            if (m_Delayed[i].due > Time::time()) {
                ++i;
                continue;
            }
            Object* target = m_Delayed[i].target.Get();
            m_Delayed.erase(m_Delayed.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(target);
        }
    }
    // Handlers may destroy more; run until nothing is left.
    for (std::size_t i = 0; i < m_DestroyQueue.size(); ++i) {
        Object* object = m_DestroyQueue[i];
        if (object == nullptr) continue;
        // Cleared first: a finished entry must not match a new object that reuses its address.
        m_DestroyQueue[i] = nullptr;
        object->m_DestroyQueued = false;
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            RunDestroyHandlers(*go);
            FreeDestroyed(*go);
        } else if (auto* c = dynamic_cast<Component*>(object)) {
            RunDestroyHandlers(*c);
            GameObject& owner = c->gameObject();
            auto& list = owner.m_Components;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }),
                       list.end());
        }
    }
    m_DestroyQueue.clear();

    for (std::size_t i = 0; i < m_EndOfFrameOps.size();) {
        // Copy out: an operation may queue another.
        auto op = std::move(m_EndOfFrameOps[i]);
        const bool done = op();
        if (done) {
            m_EndOfFrameOps.erase(m_EndOfFrameOps.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            m_EndOfFrameOps[i] = std::move(op);
            ++i;
        }
    }

    for (std::size_t i = 0; i < m_Systems.size(); ++i) m_Systems[i]->OnEndOfFrame();

    m_Behaviours.Compact();
    m_PhaseLists.Compact();

    // The store's flush policy: whatever changed in this frame is on disk once it ends.
    m_Services.store.FlushIfDirty();
}

void World::QueueEndOfFrame(std::function<bool()> operation) {
    m_EndOfFrameOps.push_back(std::move(operation));
}

void World::AddSystem(EngineSystem* system) {
    if (std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end()) m_Systems.push_back(system);
}

void World::RemoveSystem(EngineSystem* system) {
    m_Systems.erase(std::remove(m_Systems.begin(), m_Systems.end(), system), m_Systems.end());
}

void World::NotifyApplicationFocus(bool focused) {
    m_Behaviours.Run([&](Component* c, PhaseList<Component*>::Token) {
        if (c->IsAlive()) Guard("OnApplicationFocus", *c, [&] { c->OnApplicationFocus(focused); });
    });
}

void World::NotifyApplicationPause(bool paused) {
    m_Behaviours.Run([&](Component* c, PhaseList<Component*>::Token) {
        if (c->IsAlive()) Guard("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
    });
}

// ---- lifecycle ----

bool World::IsLive(const GameObject& object) const {
    for (const auto& s : m_Scenes)
        if (s->handle == object.m_SceneHandle) return s->loaded && !s->templates;
    return false;
}

void World::Awake(Component& c) {
    c.m_Awoken = true;
    Guard("Awake", c, [&] { c.Awake(); });
}

void World::Enable(Component& c) {
    c.m_Running = true;
    m_Behaviours.Add(&c, &c.m_BehaviourIndex);
    for (int phase = 0; phase < Component::kPhaseCount; ++phase) {
        if ((c.m_IdlePhases & (1u << phase)) != 0) continue;
        m_PhaseLists[static_cast<std::size_t>(phase)].Add(&c, &c.m_PhaseIndex[phase]);
    }
    if (!c.m_Started && !c.m_StartQueued && c.IsAlive()) {
        c.m_StartQueued = true;
        m_PendingStart.emplace_back(&c);
    }
    Guard("OnEnable", c, [&] { c.OnEnable(); });
}

void World::Disable(Component& c) {
    if (!c.m_Running) return;
    c.m_Running = false;
    Unlist(c);
    Guard("OnDisable", c, [&] { c.OnDisable(); });
}

void World::Unlist(Component& c) {
    m_Behaviours.Remove(c.m_BehaviourIndex, &c);
    for (std::size_t p = 0; p < m_PhaseLists.size(); ++p) m_PhaseLists[p].Remove(c.m_PhaseIndex[p], &c);
}

void World::OnHierarchyActivated(GameObject& root) {
    if (!IsLive(root) || !root.ActiveInHierarchy()) return;
    auto activate = [&](auto& self, GameObject& object) -> void {
        // Not just its own flag: an Awake above may have switched a parent off.
        if (!object.ActiveInHierarchy()) return;
        for (std::size_t i = 0; i < object.m_Components.size(); ++i) {
            Component& c = *object.m_Components[i];
            if (!c.m_Awoken) Awake(c);
            // An Awake may have switched the object off again.
            if (c.m_Enabled && !c.m_Running && object.ActiveInHierarchy()) Enable(c);
        }
        for (std::size_t i = 0; i < object.m_Children.size(); ++i) self(self, *object.m_Children[i]);
    };
    activate(activate, root);
}

void World::OnHierarchyDeactivated(GameObject& root) {
    ForEachDepthFirst(root, [&](GameObject& object) {
        for (std::size_t i = 0; i < object.m_Components.size(); ++i) {
            Component& c = *object.m_Components[i];
            if (c.m_Running) {
                m_Routines.StopAllOwnedBy(&c);
                Disable(c);
            }
        }
    });
}

void World::OnComponentAdded(Component& c) {
    GameObject& object = c.gameObject();
    if (!IsLive(object) || !object.ActiveInHierarchy()) return;
    Awake(c);
    if (c.m_Enabled && !c.m_Running && object.ActiveInHierarchy()) Enable(c);
}

void World::OnComponentEnabledChanged(Component& c) {
    GameObject& object = c.gameObject();
    if (!c.IsAlive() || !IsLive(object) || !object.ActiveInHierarchy()) return;
    if (c.m_Enabled && !c.m_Running) {
        if (!c.m_Awoken) Awake(c);
        Enable(c);
    } else if (!c.m_Enabled && c.m_Running) {
        Disable(c);
    }
}

void World::Destroy(Object* object) {
    if (object == nullptr || !object->IsAlive()) return;
    // A destroyed component's routines stop with the marking, like its Update: none of its code
    // runs after Destroy but its OnDisable and OnDestroy.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        ForEachDepthFirst(*go, [&](GameObject& o) {
            o.MarkDestroyed();
            for (auto& c : o.m_Components) {
                c->MarkDestroyed();
                m_Routines.StopAllOwnedBy(c.get());
            }
        });
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Log::Error("Destroying the Transform of '" + c->gameObject().Name() +
                       "' is not allowed; destroy the object instead");
            return;
        }
        c->MarkDestroyed();
        m_Routines.StopAllOwnedBy(c);
    } else {
        object->MarkDestroyed();
        return;  // assets are kept by their cache until the world ends
    }
    object->m_DestroyQueued = true;
    m_DestroyQueue.push_back(object);
}

void World::TakeFromQueue(Object& object) {
    // Emptied in place, not erased: the end-of-frame walk over the queue may be under way.
    auto queued = std::find(m_DestroyQueue.begin(), m_DestroyQueue.end(), &object);
    if (queued != m_DestroyQueue.end()) *queued = nullptr;
    object.m_DestroyQueued = false;
}

void World::Destroy(Object* object, float delay) {
    if (delay <= 0) {
        Destroy(object);
        return;
    }
    if (object == nullptr || !object->IsAlive()) return;
    m_Delayed.push_back({Ref<Object>(object), Time::time() + delay});
}

void World::DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    // Marked earlier in this frame: finish it now instead of at the end of the frame.
    if (!object->m_DestroyQueued) {
        if (!object->IsAlive()) return;
        Destroy(object);
        if (!object->m_DestroyQueued) return;  // refused, or an asset
    }
    TakeFromQueue(*object);
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        RunDestroyHandlers(*go);
        FreeDestroyed(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        RunDestroyHandlers(*c);
        auto& list = c->gameObject().m_Components;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }),
                   list.end());
    }
}

void World::RunDestroyHandlers(Component& c) {
    m_Routines.StopAllOwnedBy(&c);
    Disable(c);
    if (c.m_Awoken) {
        c.m_Awoken = false;
        Guard("OnDestroy", c, [&] { c.OnDestroy(); });
    }
}

void World::RunDestroyHandlers(GameObject& root) {
    // Every disable handler of the tree runs before any destroy handler. Handlers may add objects
    // or components under the dying tree; those die with it and get their handlers in another round.
    constexpr int kMaxRounds = 8;
    for (int round = 0; round < kMaxRounds; ++round) {
        bool lateArrivals = false;
        ForEachDepthFirst(root, [&](GameObject& o) {
            o.MarkDestroyed();
            for (std::size_t i = 0; i < o.m_Components.size(); ++i) {
                Component& c = *o.m_Components[i];
                c.MarkDestroyed();
                m_Routines.StopAllOwnedBy(&c);
                Disable(c);
            }
        });
        ForEachDepthFirst(root, [&](GameObject& o) {
            for (std::size_t i = 0; i < o.m_Components.size(); ++i) {
                Component& c = *o.m_Components[i];
                // Still running: it arrived during this walk, and is disabled first next round.
                if (!c.m_Awoken || c.m_Running) continue;
                c.m_Awoken = false;
                Guard("OnDestroy", c, [&] { c.OnDestroy(); });
            }
        });
        ForEachDepthFirst(root, [&](GameObject& o) {
            if (o.IsAlive()) lateArrivals = true;
            for (const auto& c : o.m_Components)
                if (c->IsAlive() || c->m_Running || c->m_Awoken) lateArrivals = true;
        });
        if (!lateArrivals) return;
    }
    Log::Error("Objects made under '" + root.Name() +
               "' while it was being destroyed kept coming; the rest go without handlers");
    // Whatever is left must not stay registered for frames it will not see.
    ForEachDepthFirst(root, [&](GameObject& o) {
        o.MarkDestroyed();
        for (auto& c : o.m_Components) {
            c->MarkDestroyed();
            m_Routines.StopAllOwnedBy(c.get());
            Unlist(*c);
            c->m_Running = false;
            c->m_Awoken = false;
        }
    });
}

void World::FreeDestroyed(GameObject& object) {
    // Objects queued inside this subtree (destroyed by its handlers) go with it.
    ForEachDepthFirst(object, [&](GameObject& o) {
        if (o.m_DestroyQueued) TakeFromQueue(o);
        for (auto& c : o.m_Components)
            if (c->m_DestroyQueued) TakeFromQueue(*c);
    });
    std::unique_ptr<GameObject> owned = Detach(object);
    owned.reset();
}

void World::DestroyAll() {
    // By index: handlers may make scenes and objects, or destroy roots not yet reached.
    for (std::size_t s = 0; s < m_Scenes.size(); ++s) {
        SceneData* scene = m_Scenes[s].get();
        if (scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) RunDestroyHandlers(*scene->roots[i]);
    }
    m_DestroyQueue.clear();
    for (auto& scene : m_Scenes) scene->roots.clear();
    m_Scenes.clear();
    m_Behaviours.Clear();
    m_PhaseLists.Clear();
    m_PendingStart.clear();
}

// ---- scenes and ownership ----

World::SceneData* World::FindScene(int handle) {
    for (auto& s : m_Scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

World::SceneData& World::CreateSceneData(std::string name, std::string path, int buildIndex, bool templates) {
    auto data = std::make_unique<SceneData>();
    data->handle = m_NextSceneHandle++;
    data->name = std::move(name);
    data->path = std::move(path);
    data->buildIndex = buildIndex;
    data->templates = templates;
    m_Scenes.push_back(std::move(data));
    return *m_Scenes.back();
}

World::SceneData& World::ActiveScene() {
    SceneData* s = FindScene(m_ActiveScene);
    if (s == nullptr || !s->loaded) {
        // The active scene went away: fall back to the first loaded one, or a fresh one.
        for (auto& candidate : m_Scenes) {
            if (candidate->loaded && !candidate->templates && candidate->handle != m_DontDestroyScene) {
                m_ActiveScene = candidate->handle;
                return *candidate;
            }
        }
        SceneData& fresh = CreateSceneData("Untitled", "", -1);
        fresh.loaded = true;
        m_ActiveScene = fresh.handle;
        return fresh;
    }
    return *s;
}

World::SceneData& World::DontDestroyOnLoadScene() {
    if (SceneData* s = FindScene(m_DontDestroyScene)) return *s;
    SceneData& s = CreateSceneData("DontDestroyOnLoad", "", -1);
    s.loaded = true;
    m_DontDestroyScene = s.handle;
    return s;
}

World::SceneData& World::TemplateScene() {
    if (SceneData* s = FindScene(m_TemplateScene)) return *s;
    SceneData& s = CreateSceneData("Templates", "", -1, true);
    s.loaded = true;
    m_TemplateScene = s.handle;
    return s;
}

std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (object.m_Parent != nullptr) {
        list = &object.m_Parent->m_Children;
    } else if (SceneData* s = FindScene(object.m_SceneHandle)) {
        list = &s->roots;
    }
    std::unique_ptr<GameObject> owned;
    if (list != nullptr) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == &object; });
        if (it != list->end()) {
            owned = std::move(*it);
            list->erase(it);
        }
    }
    if (object.m_Parent != nullptr) object.m_Parent = nullptr;
    return owned;
}

void World::AttachRoot(std::unique_ptr<GameObject> object, SceneData& scene) {
    GameObject* raw = object.get();
    raw->m_Parent = nullptr;
    ForEachDepthFirst(*raw, [&](GameObject& o) { o.m_SceneHandle = scene.handle; });
    scene.roots.push_back(std::move(object));
    raw->m_Transform->MarkWorldDirty();
}

void World::AttachChild(std::unique_ptr<GameObject> object, GameObject& parent, int index) {
    GameObject* raw = object.get();
    raw->m_Parent = &parent;
    ForEachDepthFirst(*raw, [&](GameObject& o) { o.m_SceneHandle = parent.m_SceneHandle; });
    auto& children = parent.m_Children;
    if (index < 0 || index >= static_cast<int>(children.size())) {
        children.push_back(std::move(object));
    } else {
        children.insert(children.begin() + index, std::move(object));
    }
    raw->m_Transform->MarkWorldDirty();
}

// ---- free functions ----

void Destroy(Object* object, float delay) {
    World::Get().Destroy(object, delay);
}
void DestroyImmediate(Object* object) {
    World::Get().DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr || !object->IsAlive()) return;
    World& world = World::Get();
    GameObject* root = &object->transform().Root().gameObject();
    World::SceneData& target = world.DontDestroyOnLoadScene();
    if (root->GetScene().Handle() == target.handle) return;
    world.AttachRoot(world.Detach(*root), target);
}

}  // namespace engine
