/*
 * Keeps the event log that test components write to and the shared engine state that a test must
 * reset. Record appends to one static vector, and the filters return copies from it in recorded
 * order. CoreEnvironment clears the resource cache, latency, build list and log on entry and again
 * on exit, so a test declares it before its World.
 */
#include "CoreTestSupport.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "support/TestTypes.h"

namespace coretest {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

void Record(const std::string& line) {
    Events().push_back(line);
}

std::vector<std::string> EventsOf(std::string_view label) {
    // The dot ends the label: "A" matches "A.Update" but not "AB.Update".
    const std::string prefix = std::string(label) + ".";
    std::vector<std::string> out;
    for (const std::string& e : Events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

std::vector<std::string> FrameEvents() {
    std::vector<std::string> out;
    for (const std::string& e : Events())
        if (e.find(".FixedUpdate") == std::string::npos) out.push_back(e);
    return out;
}

int CountOf(std::string_view line) {
    return static_cast<int>(std::count(Events().begin(), Events().end(), line));
}

engine::WorldConfig CoreEnvironment::Config() {
    engine::WorldConfig config;
    config.assetsDirectory = CROWDBUS_FIXTURES_DIR;
    return config;
}

CoreEnvironment::CoreEnvironment() {
    engine::Resources::ClearCache();
    engine::SceneManager::SetExtraLatencyFrames(0);
    engine::SceneManager::SetBuildList({});
    Events().clear();
}

// A World declared after the environment is destroyed first, so lines recorded during its teardown
// are cleared here too.
CoreEnvironment::~CoreEnvironment() {
    engine::Resources::ClearCache();
    engine::SceneManager::SetExtraLatencyFrames(0);
    engine::SceneManager::SetBuildList({});
    Events().clear();
}

engine::GameObject* CoreTest::Template(std::string_view json, const std::string& file) {
    return engine::Resources::TemplateFromJson(nlohmann::json::parse(json), file);
}

}  // namespace coretest

CROWDBUS_REGISTER_COMPONENT(coretest::Recorder, CROWDBUS_FIELD(coretest::Recorder, label))
CROWDBUS_TEST_TYPES(coretest::Recorder)
