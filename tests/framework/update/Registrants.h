#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/update/IUpdate.h"
#include "framework/update/UpdateExtend.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace update_test {

using MOLVE::Manager::IUpdate;
using MOLVE::Manager::UpdateManager;
using MOLVE::Manager::UpdateMode;

// A plain registrant: appends its label to a shared trace and runs an optional action.
class Probe : public IUpdate {
public:
    Probe(std::string label, std::string& trace) : m_Label(std::move(label)), m_Trace(&trace) {}

    void GameUpdate() override {
        ++calls;
        times.push_back(UpdateManager::GameClock());
        *m_Trace += m_Label;
        if (action) action();
    }

    int calls = 0;
    std::vector<float> times;
    std::function<void()> action;

private:
    std::string m_Label;
    std::string* m_Trace;
};

// A component registrant. Its action must not destroy it at once (the action lives inside it).
class Ticker : public engine::Component, public IUpdate {
public:
    void GameUpdate() override {
        ++calls;
        if (trace != nullptr) *trace += label;
        if (action) action();
    }

    std::string label;
    std::string* trace = nullptr;
    int calls = 0;
    std::function<void()> action;
};

// Frees its own object from inside its call, the harshest way to leave during a pass.
class Vanisher : public engine::Component, public IUpdate {
public:
    void GameUpdate() override {
        if (trace != nullptr) *trace += "V";
        engine::DestroyImmediate(&gameObject());
    }

    std::string* trace = nullptr;
};

// Follows the registrants' convention: registered while enabled, removed through the shorthand.
class ConventionalTicker : public engine::Component, public IUpdate {
public:
    void GameUpdate() override {
        ++calls;
        if (trace != nullptr) *trace += label;
    }

    std::string label;
    std::string* trace = nullptr;
    int calls = 0;

protected:
    void OnEnable() override { MOLVE::Manager::UpdateExtend::Regist(this); }
    void OnDisable() override { MOLVE::Manager::UpdateExtend::Remove(this); }
};

template <typename T>
T* AddOn(const std::string& objectName) {
    return engine::GameObject::Create(objectName)->AddComponent<T>();
}

inline std::size_t Held(const UpdateManager& manager, UpdateMode mode) {
    return manager.inspectorMap()[static_cast<std::size_t>(mode)].size();
}

inline bool Holds(const UpdateManager& manager, const IUpdate* update, UpdateMode mode = UpdateMode::Update) {
    for (const auto& r : manager.inspectorMap()[static_cast<std::size_t>(mode)])
        if (r.Live() == update) return true;
    return false;
}

// Root objects with this name, over every scene.
inline int CountRoots(const std::string& name) {
    int count = 0;
    for (auto& scene : engine::World::Get().Scenes()) {
        if (scene->templates) continue;
        for (auto& root : scene->roots)
            if (root->IsAlive() && root->Name() == name) ++count;
    }
    return count;
}

}  // namespace update_test
