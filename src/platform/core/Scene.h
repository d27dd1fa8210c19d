#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A value handle to a scene; reads as invalid once the scene has been unloaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : m_Handle(handle) {}

    bool IsValid() const;
    bool IsLoaded() const;
    const std::string& Name() const;
    const std::string& Path() const;
    int BuildIndex() const;  // -1 when not in the boot list
    int Handle() const { return m_Handle; }
    int RootCount() const;
    void GetRootGameObjects(std::vector<GameObject*>& out) const;

    bool operator==(const Scene& other) const { return m_Handle == other.m_Handle; }

private:
    int m_Handle = 0;
};

enum class LoadSceneMode { Single, Additive };

// The progress of an asynchronous scene load or unload.
class AsyncOperation {
public:
    AsyncOperation() = default;
    bool IsDone() const { return m_State == nullptr || m_State->done; }
    float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // The scene loaded (for loads), valid once done.
    Scene GetScene() const { return m_State ? Scene(m_State->scene) : Scene(); }
    bool Failed() const { return m_State != nullptr && m_State->failed; }

private:
    friend class SceneManager;
    struct State {
        bool done = false;
        bool failed = false;
        int scene = 0;
    };
    explicit AsyncOperation(std::shared_ptr<State> state) : m_State(std::move(state)) {}
    std::shared_ptr<State> m_State;
};

}  // namespace engine
