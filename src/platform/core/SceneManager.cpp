#include "platform/core/SceneManager.h"

#include <algorithm>
#include <memory>

#include "platform/core/EngineServices.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace engine {
namespace {
// The world's scene settings. Without a world the list reads empty, the latency 0, and setting
// them does nothing, as with the clock.
struct SceneSettings {
    std::vector<std::string> buildList;
    int extraLatency = 0;
};

SceneSettings* Settings() {
    EngineServices* const services = detail::CurrentServices();
    return services != nullptr ? &services->services.Get<SceneSettings>() : nullptr;
}

const std::vector<std::string>& BuildListOfWorld() {
    static const std::vector<std::string> none;
    const SceneSettings* const settings = Settings();
    return settings != nullptr ? settings->buildList : none;
}

int ExtraLatency() {
    const SceneSettings* const settings = Settings();
    return settings != nullptr ? settings->extraLatency : 0;
}

bool IsUserScene(const World::SceneData& s, World& world) {
    return s.loaded && !s.templates && s.handle != world.DontDestroyOnLoadHandle();
}

void UnloadNow(World& world, World::SceneData& scene) {
    // Closed to new objects first: whatever the handlers make goes to another scene.
    scene.loaded = false;
    std::vector<GameObject*> roots;
    for (auto& r : scene.roots) roots.push_back(r.get());
    for (GameObject* r : roots) {
        // A handler may have destroyed a later root already.
        const bool stillHere =
            std::any_of(scene.roots.begin(), scene.roots.end(), [&](const auto& p) { return p.get() == r; });
        if (stillHere) world.DestroyImmediate(r);
    }
    auto& scenes = world.Scenes();
    scenes.erase(
        std::remove_if(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == &scene; }),
        scenes.end());
}
}  // namespace

void SceneManager::SetBuildList(std::vector<std::string> scenePaths) {
    if (SceneSettings* settings = Settings()) settings->buildList = std::move(scenePaths);
}
const std::vector<std::string>& SceneManager::BuildList() {
    return BuildListOfWorld();
}
void SceneManager::SetExtraLatencyFrames(int frames) {
    if (SceneSettings* settings = Settings()) settings->extraLatency = std::max(0, frames);
}

int SceneManager::BuildIndexOf(const std::string& path) {
    const std::vector<std::string>& list = BuildListOfWorld();
    auto it = std::find(list.begin(), list.end(), path);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Scene SceneManager::GetActiveScene() {
    return Scene(World::Get().ActiveScene().handle);
}

bool SceneManager::SetActiveScene(Scene scene) {
    World& world = World::Get();
    World::SceneData* data = world.FindScene(scene.Handle());
    if (data == nullptr || !data->loaded || data->templates) return false;
    world.SetActiveSceneHandle(data->handle);
    return true;
}

int SceneManager::sceneCount() {
    World& world = World::Get();
    int n = 0;
    for (auto& s : world.Scenes())
        if (IsUserScene(*s, world)) ++n;
    return n;
}

Scene SceneManager::GetSceneAt(int index) {
    World& world = World::Get();
    int n = 0;
    for (auto& s : world.Scenes()) {
        if (!IsUserScene(*s, world)) continue;
        if (n++ == index) return Scene(s->handle);
    }
    return Scene();
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    World& world = World::Get();
    for (auto& s : world.Scenes())
        if (IsUserScene(*s, world) && s->name == name) return Scene(s->handle);
    return Scene();
}

Scene SceneManager::GetSceneByPath(const std::string& path) {
    World& world = World::Get();
    for (auto& s : world.Scenes())
        if (IsUserScene(*s, world) && s->path == path) return Scene(s->handle);
    return Scene();
}

Scene SceneManager::CreateScene(const std::string& name) {
    World& world = World::Get();
    for (auto& s : world.Scenes())
        if (IsUserScene(*s, world) && s->name == name)
            throw ArgumentError("A scene named '" + name + "' already exists");
    World::SceneData& data = world.CreateSceneData(name, "", -1);
    data.loaded = true;
    return Scene(data.handle);
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const std::vector<std::string>& list = BuildListOfWorld();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        auto state = std::make_shared<AsyncOperation::State>();
        state->done = true;
        state->failed = true;
        return AsyncOperation(state);
    }
    return LoadSceneAsync(list[static_cast<std::size_t>(buildIndex)], mode);
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& path, LoadSceneMode mode) {
    auto state = std::make_shared<AsyncOperation::State>();
    AsyncOperation op(state);
    if (!Resources::SceneExists(path)) {
        // No load starts for a scene that does not exist; the operation reads done and failed.
        Log::Error("Scene '" + path + "' couldn't be loaded: there is no scene file " + path +
                   ".json under the assets");
        state->done = true;
        state->failed = true;
        return op;
    }
    World& world = World::Get();
    const std::int64_t due = world.Frame() + 1 + ExtraLatency();
    world.QueueEndOfFrame([path, mode, op, due]() {
        if (World::Get().Frame() < due) return false;
        Finish(path, BuildIndexOf(path), mode, op);
        return true;
    });
    return op;
}

void SceneManager::Finish(const std::string& path, int buildIndex, LoadSceneMode mode,
                          const AsyncOperation& op) {
    World& world = World::Get();
    if (mode == LoadSceneMode::Single) {
        std::vector<World::SceneData*> others;
        for (auto& s : world.Scenes())
            if (IsUserScene(*s, world)) others.push_back(s.get());
        for (World::SceneData* s : others) UnloadNow(world, *s);
    }
    const std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    World::SceneData& data = world.CreateSceneData(name, path, buildIndex);
    op.m_State->scene = data.handle;
    const int previousActive = world.ActiveSceneHandle();
    // Objects of the scene file are created inside it, inactive to the lifecycle until all exist.
    const bool ok = Resources::LoadSceneInto(path, data);
    data.loaded = true;
    if (mode == LoadSceneMode::Single || world.FindScene(previousActive) == nullptr)
        world.SetActiveSceneHandle(data.handle);
    for (std::size_t i = 0; i < data.roots.size(); ++i) world.OnHierarchyActivated(*data.roots[i]);
    op.m_State->failed = !ok;
    op.m_State->done = true;
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene scene) {
    auto state = std::make_shared<AsyncOperation::State>();
    AsyncOperation op(state);
    World& world = World::Get();
    World::SceneData* data = world.FindScene(scene.Handle());
    if (data == nullptr || !data->loaded || data->templates) {
        Log::Error("Scene to unload is invalid");
        state->done = true;
        state->failed = true;
        return op;
    }
    const int handle = data->handle;
    const std::int64_t due = world.Frame() + 1 + ExtraLatency();
    world.QueueEndOfFrame([handle, state, due]() {
        World& w = World::Get();
        if (w.Frame() < due) return false;
        if (World::SceneData* d = w.FindScene(handle)) UnloadNow(w, *d);
        state->done = true;
        return true;
    });
    return op;
}

void SceneManager::LoadScene(int buildIndex) {
    LoadSceneAsync(buildIndex, LoadSceneMode::Single);
}
void SceneManager::LoadScene(const std::string& path) {
    LoadSceneAsync(path, LoadSceneMode::Single);
}

}  // namespace engine
