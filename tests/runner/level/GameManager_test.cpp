/*
 * Checks how GameManager turns a level definition into a scene, and that the authored levels keep
 * to the rules the game expects. Each fixture test starts with a new manager; LoadLevel builds the
 * level, its terrain and its markers as separate objects, which the tests reach through the
 * manager's accessors. The events for winning and losing are assigned by the test that raises
 * them. The authored levels are read in a plain world without a manager.
 */
#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "bus/road/End.h"
#include "bus/road/RoadEndStation.h"
#include "platform/core/Log.h"
#include "runner/GameManager.h"
#include "runner/LevelManager.h"
#include "runner/MulGate.h"
#include "runner/TerrainGenerator.h"

using Korvane::Runner::GameManager;
using Korvane::Runner::LevelDefinition;
using Korvane::Runner::LevelManager;

namespace {

class GameManagerTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        // The base SetUp has to run first, since the object is created in the world it prepares.
        // This manager becomes the shared instance, which the test with a second manager relies
        // on.
        manager = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    GameManager* manager = nullptr;
};

}  // namespace

TEST_F(GameManagerTest, AMissingDefinitionLogsAndBuildsNothing) {
    // The capture has to exist before the load whose error it records.
    engine::LogCapture capture;
    manager->LoadLevel(nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Invalid Level!"));
    EXPECT_EQ(manager->CurrentLevelGO(), nullptr);
    EXPECT_EQ(manager->CurrentTerrainGO(), nullptr);
    EXPECT_EQ(manager->LevelMarkersGO(), nullptr);
    // Counts cannot be negative, so a sum of zero means that none of the three roots exists.
    EXPECT_EQ(CountRootsNamed("LevelManager") + CountRootsNamed("Terrain") + CountRootsNamed("Level Markers"),
              0);
    EXPECT_FALSE(manager->IsPlaying());
}

TEST_F(GameManagerTest, BuildsPlacedObjectsRoadAndMarkers) {
    auto definition = Definition(120, 6);
    definition->StartTemplate = engine::Resources::LoadTemplate("Prefabs/StartMarker");
    definition->EndTemplate = engine::Resources::LoadTemplate("Prefabs/EndMarker");
    LevelDefinition::SpawnableObject gate;
    gate.SpawnableTemplate = engine::Resources::LoadTemplate("Prefabs/Gate");
    gate.Position = {1.5f, 0, 40};
    gate.gateType = MOLVE::Game::GateType::Width;
    gate.value = -2;
    LevelDefinition::SpawnableObject empty;  // no template: skipped
    definition->Spawnables = {gate, empty};

    manager->LoadLevel(definition.get());
    EXPECT_TRUE(manager->IsPlaying());
    engine::GameObject* level = manager->CurrentLevelGO();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name(), "LevelManager");
    ASSERT_NE(LevelManager::Instance(), nullptr);
    EXPECT_EQ(LevelManager::Instance()->LevelDefinition(), definition.get());
    // Two entries but one child: the entry without a template leaves no placeholder behind.
    ASSERT_EQ(level->transform().ChildCount(), 1);
    auto* placed = level->transform().GetChild(0)->gameObject().GetComponent<MOLVE::Game::Gate>();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform().Position(), engine::Vector3(1.5f, 0, 40));
    EXPECT_EQ(placed->type, MOLVE::Game::GateType::Width);
    // One unit of value is shown as ten centimetres, so -2 reads -20cm.
    EXPECT_EQ(placed->valueTxt.Get()->text(), "Width \n -20cm");
    ASSERT_EQ(LevelManager::Instance()->ActiveSpawnables().size(), 1u);

    ASSERT_NE(manager->CurrentTerrainGO(), nullptr);
    EXPECT_EQ(MOLVE::Game::TerrainGenerator::roads().size(), 5u);  // 120 is four whole tiles, plus one behind
}

TEST_F(GameManagerTest, EndMarkerStandsAtTheLevelLengthWithItsTemplatesXAndY) {
    engine::GameObject* endTemplate = engine::Resources::LoadTemplate("Prefabs/EndMarker");
    engine::GameObject* startTemplate = engine::Resources::LoadTemplate("Prefabs/StartMarker");
    ASSERT_NE(endTemplate, nullptr);
    ASSERT_NE(startTemplate, nullptr);
    // Templates are plain data to the builder: give them an own offset to see it kept.
    endTemplate->transform().SetLocalPosition({0.75f, 0.25f, 999.0f});
    // The z values 42 and 999 must not survive the build: the start marker goes to 0 and the end
    // marker to the level's length, while x and y are kept.
    startTemplate->transform().SetLocalPosition({-0.5f, 0.1f, 42.0f});
    auto definition = Definition(230, 5);
    definition->StartTemplate = startTemplate;
    definition->EndTemplate = endTemplate;
    manager->LoadLevel(definition.get());

    engine::GameObject* markers = manager->LevelMarkersGO();
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->Name(), "Level Markers");
    ASSERT_EQ(markers->transform().ChildCount(), 2);
    // The start marker is the first child and the end marker the second; the checks below depend
    // on that order.
    EXPECT_EQ(markers->transform().GetChild(0)->Position(), engine::Vector3(-0.5f, 0.1f, 0.0f));
    engine::Transform* end = markers->transform().GetChild(1);
    EXPECT_EQ(end->Position(), engine::Vector3(0.75f, 0.25f, 230.0f));
    auto* levelEnd = end->gameObject().GetComponent<End>();
    ASSERT_NE(levelEnd, nullptr);
    EXPECT_EQ(levelEnd->stationCount, 20);
    EXPECT_EQ(levelEnd->Stations().size(), 19u);
}

TEST_F(GameManagerTest, ASecondLoadReplacesTheLevelTerrainAndMarkers) {
    auto definition = Definition(60, 5);
    manager->LoadLevel(definition.get());
    engine::GameObject* firstLevel = manager->CurrentLevelGO();
    engine::GameObject* firstTerrain = manager->CurrentTerrainGO();
    engine::GameObject* firstMarkers = manager->LevelMarkersGO();
    world.Step();
    manager->LoadLevel(definition.get());
    // The replaced objects have to count as dead as soon as the second load returns, before any
    // further step. The old pointers are still read here, so a destroyed object must stay readable
    // until then.
    EXPECT_FALSE(firstLevel->IsAlive());
    EXPECT_FALSE(firstTerrain->IsAlive());
    EXPECT_FALSE(firstMarkers->IsAlive());
    world.Step();
    EXPECT_EQ(CountRootsNamed("LevelManager"), 1);
    EXPECT_EQ(CountRootsNamed("Terrain"), 1);
    ASSERT_NE(LevelManager::Instance(), nullptr);
    // The shared instance must have moved to the new level; if the destroyed one still held it,
    // the lookup would lead to the wrong object.
    EXPECT_EQ(&LevelManager::Instance()->gameObject(), manager->CurrentLevelGO());
}

TEST_F(GameManagerTest, ASecondGameManagerRemovesItself) {
    auto* second = engine::GameObject::Create("Another")->AddComponent<GameManager>();
    // No step runs between adding the component and these checks, so the second manager has to
    // give way while it is being added.
    engine::GameObject* secondObject = &second->gameObject();
    EXPECT_EQ(GameManager::Instance(), manager);
    EXPECT_FALSE(secondObject->IsAlive());
}

TEST_F(GameManagerTest, WinAndLoseRaiseTheirOwnEvents) {
    auto* win = engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win");
    auto* lose = engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Lose");
    ASSERT_NE(win, nullptr);
    ASSERT_NE(lose, nullptr);
    // Each event gets a listener of its own, so a Win that also raised Lose would be noticed.
    struct Counter : Korvane::Core::IGameEventListener {
        int raised = 0;
        void OnEventRaised() override { ++raised; }
    } winHeard, loseHeard;
    win->AddListener(&winHeard);
    lose->AddListener(&loseHeard);
    // The manager was created in code, so the test supplies the events it is to raise.
    manager->m_WinEvent = win;
    manager->m_LoseEvent = lose;
    manager->Win();
    EXPECT_EQ(winHeard.raised, 1);
    EXPECT_EQ(loseHeard.raised, 0);
    manager->Lose();
    EXPECT_EQ(loseHeard.raised, 1);
    // The counters live on this function's stack, so the events must let go of them before it
    // returns.
    win->RemoveListener(&winHeard);
    lose->RemoveListener(&loseHeard);
}

TEST(LevelDefinitionContent, EveryAuthoredLevelLoadsAndRisesInLength) {
    engine::World world;
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    float previous = 0;
    for (int n = 1; n <= 30; ++n) {
        // Numbers below ten are padded: 9 gives Levels/Level09 and 10 gives Levels/Level10.
        const std::string path = (n < 10 ? "Levels/Level0" : "Levels/Level") + std::to_string(n);
        auto* level = engine::Resources::Load<LevelDefinition>(path);
        ASSERT_NE(level, nullptr) << path;
        // Equal lengths pass; a level only has to be no shorter than the one before it.
        EXPECT_GE(level->LevelLength, previous) << path;
        EXPECT_GE(level->LevelWidth, 5.0f) << path;
        EXPECT_LE(level->LevelWidth, 6.0f) << path;
        EXPECT_NE(level->EndTemplate.Get(), nullptr) << path;
        bool hasMul = false, hasTrap = false, hasCrowd = false;
        for (const auto& entry : level->Spawnables) {
            const engine::GameObject* t = entry.SpawnableTemplate.Get();
            ASSERT_NE(t, nullptr) << path;
            hasMul = hasMul || t->GetComponent<MOLVE::Game::MulGate>() != nullptr;
            // rfind with position 0 can match only at the start, so this is a prefix test: a
            // template called "TrapSmall" would count, "BigTrap" would not.
            hasTrap = hasTrap || t->Name().rfind("Trap", 0) == 0;
            hasCrowd = hasCrowd || t->Name().rfind("PassengerGroup", 0) == 0;
            if (t->GetComponent<MOLVE::Game::Gate>() != nullptr) {
                // A gate left at None would still be built, but it would show "None" on its label.
                EXPECT_NE(entry.gateType, MOLVE::Game::GateType::None) << path;
            }
            // The end marker stands at LevelLength, so an object exactly there fails too.
            EXPECT_LT(entry.Position.z, level->LevelLength) << path;
        }
        EXPECT_TRUE(hasCrowd) << path;
        // Works in both directions: levels 1 to 4 must have no such gate and levels 5 to 30 must
        // have at least one.
        EXPECT_EQ(hasMul, n >= 5) << path;  // times gates come in with the fifth level
        // Traps are ruled out in levels 1 to 3; from level 4 on they are allowed but not required.
        if (n < 4) {
            EXPECT_FALSE(hasTrap) << path;
        }
        previous = level->LevelLength;
    }
    // After the loop `previous` holds the length of level 30, so this sets a minimum for the last
    // level.
    EXPECT_GE(previous, 450.0f);
}

TEST_F(GameManagerTest, ADefinitionFilledInCodeBuildsAtMostTheLoadersCapOfObjects) {
    engine::GameObject* cone =
        engine::Resources::TemplateFromJson(nlohmann::json::parse(R"({"name": "Cone"})"), "cone.json");
    ASSERT_NE(cone, nullptr);
    // The rows are the cap itself, one entry over it and far over it. Going over logs a single
    // error however many entries are dropped, so 10000 entries still give one.
    const struct {
        std::size_t entries;
        std::size_t built;
        std::size_t errors;
    } cases[] = {{LevelDefinition::kMaxSpawnables, LevelDefinition::kMaxSpawnables, 0},
                 {LevelDefinition::kMaxSpawnables + 1, LevelDefinition::kMaxSpawnables, 1},
                 {10000, LevelDefinition::kMaxSpawnables, 1}};
    for (const auto& c : cases) {
        auto definition = Definition(100, 5);
        LevelDefinition::SpawnableObject entry;
        entry.SpawnableTemplate = cone;
        definition->Spawnables.assign(c.entries, entry);
        // A new capture for each case keeps errors from earlier rows out of the count.
        engine::LogCapture capture;
        manager->LoadLevel(definition.get());
        ASSERT_NE(manager->CurrentLevelGO(), nullptr);
        EXPECT_EQ(static_cast<std::size_t>(manager->CurrentLevelGO()->transform().ChildCount()), c.built)
            << c.entries;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), c.errors) << c.entries;
        world.Step();
    }
}
