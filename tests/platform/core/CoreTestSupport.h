#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace coretest {

// What the recording components saw, in order, as "label.Handler".
std::vector<std::string>& Events();
void Record(const std::string& line);
// The recorded lines that start with "label." (in order).
std::vector<std::string> EventsOf(std::string_view label);
// Events() without the FixedUpdate lines (whether a frame holds a fixed step depends on the time).
std::vector<std::string> FrameEvents();
// Count of one exact line.
int CountOf(std::string_view line);

// Writes every lifecycle call into Events(). Its label defaults to its object's name, so a
// component added in code records from its Awake on.
class Recorder : public engine::Component {
public:
    std::string label;

    std::string Label() const { return label.empty() ? gameObject().Name() : label; }

protected:
    void Awake() override { Record(Label() + ".Awake"); }
    void OnEnable() override { Record(Label() + ".OnEnable"); }
    void Start() override { Record(Label() + ".Start"); }
    void Update() override { Record(Label() + ".Update"); }
    void LateUpdate() override { Record(Label() + ".LateUpdate"); }
    void FixedUpdate() override { Record(Label() + ".FixedUpdate"); }
    void OnDisable() override { Record(Label() + ".OnDisable"); }
    void OnDestroy() override { Record(Label() + ".OnDestroy"); }
};

// Runs a test-supplied action from its handlers (not registered: built in code only).
class Hook : public engine::Component {
public:
    std::function<void(Hook&)> onAwake;
    std::function<void(Hook&)> onUpdate;
    std::function<void(Hook&)> onDestroy;

protected:
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

// The recorded events start empty; a world made from Config() reads content from
// tests/platform/core/fixtures.
struct CoreEnvironment {
    static engine::WorldConfig Config();
    CoreEnvironment();
    ~CoreEnvironment();
    CoreEnvironment(const CoreEnvironment&) = delete;
    CoreEnvironment& operator=(const CoreEnvironment&) = delete;
};

class CoreTest : public ::testing::Test {
protected:
    // A template built from JSON text; `file` names it in error lines.
    static engine::GameObject* Template(std::string_view json, const std::string& file = "inline.json");

    CoreEnvironment environment;
    engine::World world{CoreEnvironment::Config()};
};

}  // namespace coretest
