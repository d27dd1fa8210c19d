// Checks every level definition under Levels/ beyond loading cleanly: each placed entry names a
// template that places something, gates say what they change, the level has a working end, and
// across the authored levels every placed kind is used while the levels get harder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "bus/road/End.h"
#include "bus/road/PassengerGroup.h"
#include "bus/road/Station.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "runner/Gate.h"
#include "runner/LevelDefinition.h"
#include "runner/MulGate.h"
#include "runner/Spawnable.h"
#include "runner/Trap.h"
#include "runner/TrapTrigger.h"

namespace {

namespace fs = std::filesystem;
using Korvane::Runner::LevelDefinition;
using MOLVE::Game::GateType;

const fs::path kAssets = CROWDBUS_ASSETS_DIR;
const fs::path kFixtures = CROWDBUS_FIXTURES_DIR;

// Resource paths of the level definitions in a Levels folder (scene references are skipped; files
// that do not parse are kept).
std::vector<std::string> LevelDefinitionsIn(const fs::path& folder) {
    std::vector<std::string> paths;
    if (!fs::is_directory(folder)) return paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        // A file that does not even parse is checked too: its error is what the check reports.
        if (json.is_discarded() ||
            (json.is_object() && json.value("asset", "") == "Korvane::Runner::LevelDefinition"))
            paths.push_back("Levels/" + entry.path().stem().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Everything wrong with one level definition, as lines naming the file and the entry; empty when
// the level can be built and played.
std::vector<std::string> LevelProblems(const std::string& path) {
    std::vector<std::string> problems;
    engine::LogCapture capture;
    auto* level = engine::Resources::Load<LevelDefinition>(path);
    for (const engine::LogEntry& e : capture.Entries())
        if (e.level == engine::LogLevel::Error) problems.push_back(e.text);
    if (level == nullptr) {
        if (problems.empty()) problems.push_back(path + ": not a level definition");
        return problems;
    }
    const engine::GameObject* end = level->EndTemplate.Get();
    if (end == nullptr || end->GetComponent<End>() == nullptr)
        problems.push_back(path + ": EndTemplate has no level end (End) on its root");
    // A shipped level wants a road to steer on, which the loader's limits allow to be missing.
    if (level->LevelLength <= 0 || level->LevelWidth <= 0)
        problems.push_back(path + ": the road has no length or width");
    // The same limits the loader applies, read from the definition's field table.
    if (const engine::TypeInfo* type = engine::TypeRegistry::Instance().Of<LevelDefinition>())
        for (const std::string& problem : engine::LimitProblems(type->Fields(), level))
            problems.push_back(path + ": " + problem);
    if (level->Spawnables.empty()) problems.push_back(path + ": nothing is placed");
    // Whoever reorders or retunes the levels needs to know what each one is there for.
    if (level->Teaches.find_first_not_of(" \t\r\n") == std::string::npos)
        problems.push_back(path + ": Teaches is empty: say what the level brings in or asks of the player");
    for (std::size_t i = 0; i < level->Spawnables.size(); ++i) {
        const LevelDefinition::SpawnableObject& entry = level->Spawnables[i];
        const std::string where = path + ": Spawnables[" + std::to_string(i) + "]";
        const engine::GameObject* t = entry.SpawnableTemplate.Get();
        if (t == nullptr) {
            problems.push_back(where + " has no template");
            continue;
        }
        if (t->GetComponent<Korvane::Runner::Spawnable>() == nullptr)
            problems.push_back(where + ": " + t->Name() + " is not a placed object (no Spawnable)");
        if (t->GetComponent<MOLVE::Game::Gate>() != nullptr && entry.gateType == GateType::None)
            problems.push_back(where + ": a gate without gateType");
        if (entry.Position.z < 0 || entry.Position.z >= level->LevelLength)
            problems.push_back(where + " stands off the road (z " + std::to_string(entry.Position.z) + ")");
        if (std::abs(entry.Position.x) > level->LevelWidth / 2)
            problems.push_back(where + " stands beside the road (x " + std::to_string(entry.Position.x) +
                               ")");
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

class LevelContentTest : public ::testing::Test {
protected:
    LevelContentTest() {
        m_Data = fs::temp_directory_path() / ("crowdbus-levels-" + std::to_string(::getpid()));
        fs::create_directories(m_Data);
    }
    engine::WorldConfig Config(const fs::path& assets = kAssets) const {
        engine::WorldConfig config;
        config.assetsDirectory = assets.string();
        config.dataDirectory = m_Data.string();
        return config;
    }
    ~LevelContentTest() override {
        std::error_code ignored;
        fs::remove_all(m_Data, ignored);
    }
    // An assets folder whose Levels hold the fixtures and whose other folders are the shipped ones;
    // the world's config points at it.
    fs::path AssetsWithFixtureLevels() const {
        const fs::path assets = m_Data / "assets";
        fs::create_directories(assets / "Resources" / "Levels");
        for (const auto& entry : fs::directory_iterator(kAssets))
            if (entry.path().filename() != "Resources")
                fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(kAssets / "Resources"))
            if (entry.path().filename() != "Levels")
                fs::create_directory_symlink(entry.path(), assets / "Resources" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(kFixtures / "levels"))
            fs::copy_file(entry.path(), assets / "Resources" / "Levels" / entry.path().filename());
        return assets;
    }
    fs::path m_Data;
};

class AuthoredLevel : public LevelContentTest, public ::testing::WithParamInterface<std::string> {};

std::string TestNameOf(const std::string& path) {
    std::string name;
    for (const char c : path) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace

TEST_P(AuthoredLevel, CanBeBuiltAndPlayed) {
    engine::World world(Config());
    const std::vector<std::string> problems = LevelProblems(GetParam());
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevel,
                         ::testing::ValuesIn(LevelDefinitionsIn(kAssets / "Resources/Levels")),
                         [](const auto& info) { return TestNameOf(info.param); });

// Broken levels beside the real content: an assets folder whose Levels hold the fixtures and whose
// other folders are the shipped ones.
TEST_F(LevelContentTest, EveryKindOfBrokenLevelIsCaught) {
    const fs::path assets = AssetsWithFixtureLevels();
    engine::World world(Config(assets));

    const struct {
        const char* level;
        const char* mentions;  // empty: the level is sound
    } cases[] = {
        {"Good", ""},
        {"MissingTemplate", "res:Prefabs/Gaet"},
        {"UnknownGateType", "Height"},
        {"GateWithoutType", "gate without gateType"},
        {"EndWithoutLevelEnd", "EndTemplate"},
        {"PlacedPastTheEnd", "off the road"},
        {"NotPlaceable", "not a placed object"},
        {"MisspelledField", "Spawnable"},
        {"NumberTooLargeToParse",
         "NumberTooLargeToParse.json at /LevelLength: number overflow parsing '1e400'"},
        {"RoadTooLong", "RoadTooLong.json at /LevelLength: 1e+39 is outside (0, 10000]"},
        {"RoadOfZeroLength", "RoadOfZeroLength.json at /LevelLength: 0 is outside (0, 10000]"},
        {"RoadOfNegativeLength", "RoadOfNegativeLength.json at /LevelLength: -5 is outside (0, 10000]"},
        {"NegativeWidth", "NegativeWidth.json at /LevelWidth: -1 is outside [0, 100]"},
        {"TooManyPlaced", "TooManyPlaced.json at /Spawnables: 2001 entries, more than the 2000 allowed"},
        {"TeachesNothing", "TeachesNothing: Teaches is empty"},
    };
    ASSERT_EQ(LevelDefinitionsIn(assets / "Resources" / "Levels").size(), std::size(cases));
    for (const auto& c : cases) {
        const std::vector<std::string> problems = LevelProblems(std::string("Levels/") + c.level);
        const std::string text = Joined(problems);
        if (std::string(c.mentions).empty()) {
            EXPECT_TRUE(problems.empty()) << c.level << text;
        } else {
            EXPECT_FALSE(problems.empty()) << c.level << " was not caught";
            EXPECT_NE(text.find(c.mentions), std::string::npos) << c.level << text;
        }
    }
}

// The note on what a level teaches is read as written and goes with the level's other values.
TEST_F(LevelContentTest, WhatALevelTeachesIsReadAndKept) {
    engine::World world(Config(AssetsWithFixtureLevels()));
    auto* level = engine::Resources::Load<LevelDefinition>("Levels/Good");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Teaches, "a crowd, a gate of each kind and a trap");
    LevelDefinition copy;
    copy.SaveValues(*level);
    EXPECT_EQ(copy.Teaches, level->Teaches);
    EXPECT_EQ(copy.LevelLength, level->LevelLength);
}

// A broken template beside the shipped levels: blamed once, in its own file; the levels still load
// without it, and the level check names the entries it left without a template.
TEST_F(LevelContentTest, ABrokenTemplateIsBlamedOnceInItsOwnFileNotInTheLevelsThatPlaceIt) {
    const fs::path assets = m_Data / "assets";
    const fs::path prefabs = assets / "Resources" / "Prefabs";
    fs::create_directories(prefabs);
    for (const auto& entry : fs::directory_iterator(kAssets))
        if (entry.path().filename() != "Resources")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(kAssets / "Resources"))
        if (entry.path().filename() != "Prefabs")
            fs::create_directory_symlink(entry.path(), assets / "Resources" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(kAssets / "Resources" / "Prefabs"))
        if (entry.path().filename() != "PassengerGroup.json")
            fs::create_symlink(entry.path(), prefabs / entry.path().filename());
    {
        std::ifstream in(kAssets / "Resources" / "Prefabs" / "PassengerGroup.json");
        nlohmann::json group = nlohmann::json::parse(in);
        group["components"][0]["range"]["max"] = 1e12;
        std::ofstream(prefabs / "PassengerGroup.json") << group.dump(1);
    }
    engine::World world(Config(assets));

    engine::LogCapture capture;
    std::vector<std::string> problems;
    for (const std::string& path : LevelDefinitionsIn(assets / "Resources" / "Levels")) {
        EXPECT_NE(engine::Resources::Load<LevelDefinition>(path), nullptr) << path << " was left out";
        const std::vector<std::string> own = LevelProblems(path);
        problems.insert(problems.end(), own.begin(), own.end());
    }
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u) << Joined(problems);
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error,
                         "PassengerGroup.json at /components/0/range/max: 1e+12 is outside [0, 10000]"));
    EXPECT_NE(Joined(problems).find("Levels/Level01: Spawnables[0] has no template"), std::string::npos)
        << Joined(problems);
}

TEST_F(LevelContentTest, TheAuthoredLevelsUseEveryPlacedKindAndGetHarder) {
    engine::World world(Config());
    std::set<std::string> kinds;
    std::vector<int> hazards;
    std::vector<float> lengths;
    int crowdsFirst = 0;
    for (int n = 1; n <= 30; ++n) {
        const std::string path = (n < 10 ? "Levels/Level0" : "Levels/Level") + std::to_string(n);
        auto* level = engine::Resources::Load<LevelDefinition>(path);
        ASSERT_NE(level, nullptr) << path;
        int hazard = 0;
        for (const auto& entry : level->Spawnables) {
            const engine::GameObject* t = entry.SpawnableTemplate.Get();
            ASSERT_NE(t, nullptr) << path;
            const std::string type = entry.gateType == GateType::Length ? "Length" : "Width";
            if (t->GetComponent<MOLVE::Game::MulGate>() != nullptr) {
                kinds.insert("MulGate " + type + (entry.value > 1 ? " x" : entry.value < 0 ? " /" : " 0"));
                hazard += entry.value <= 1 ? 1 : 0;
            } else if (t->GetComponent<MOLVE::Game::Gate>() != nullptr) {
                kinds.insert("Gate " + type + (entry.value > 0 ? " +" : " -"));
                hazard += entry.value <= 0 ? 1 : 0;
            } else if (t->GetComponent<MOLVE::Game::Trap>() != nullptr) {
                const bool parts = t->GetComponentInChildren<MOLVE::Game::TrapTrigger>() != nullptr;
                kinds.insert(parts ? "Trap with parts" : "Trap");
                hazard += 2;
            } else if (t->GetComponent<PassengerGroup>() != nullptr) {
                kinds.insert("Crowd " + t->Name());
                if (n == 1) ++crowdsFirst;
            }
        }
        hazards.push_back(hazard);
        lengths.push_back(level->LevelLength);
    }
    for (const char* kind :
         {"Crowd PassengerGroup", "Crowd PassengerGroup-Small", "Crowd PassengerGroup-Large", "Gate Length +",
          "Gate Length -", "Gate Width +", "Gate Width -", "MulGate Length x", "MulGate Length /",
          "MulGate Width x", "MulGate Width /", "Trap", "Trap with parts"})
        EXPECT_EQ(kinds.count(kind), 1u) << "no authored level places " << kind;
    // Stations come with the road: both station tiles carry one, on their own side.
    for (const auto& [tile, side] :
         {std::pair{"Prefabs/Road-Station-Left", Side::Left}, {"Prefabs/Road-Station-Right", Side::Right}}) {
        const engine::GameObject* t = engine::Resources::LoadTemplate(tile);
        ASSERT_NE(t, nullptr) << tile;
        const Station* station = t->GetComponentInChildren<Station>();
        ASSERT_NE(station, nullptr) << tile;
        EXPECT_EQ(station->side, side) << tile;
    }
    // Harder as they go: roads never shorter than the level before (whole tiles, so some levels
    // share a length) and far longer at the end, no hazards at first, more of them later on.
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i], lengths[i - 1]) << "level " << i + 1;
    EXPECT_GE(lengths.back(), 2 * lengths.front());
    EXPECT_GT(crowdsFirst, 0);
    EXPECT_LT(hazards.front(), hazards.back());
    int tens[3] = {0, 0, 0};
    for (std::size_t i = 0; i < hazards.size(); ++i) tens[i / 10] += hazards[i];
    EXPECT_GT(tens[1], tens[0]);
    EXPECT_GT(tens[2], tens[0]);
}
