/*
 * Gives the level tests their common fixture: a world, the real assets, a private data directory
 * and a fixed random seed. SetUp puts process-wide state such as paths, the generator and the
 * shared gate flag into a known condition, so a test does not depend on the one before it. The
 * static helpers spawn prefabs, build level definitions and count scene roots.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/update/UpdateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "runner/Gate.h"
#include "runner/LevelDefinition.h"

// A headless world on the real content, with a seeded generator and the timers stepping.
class LevelWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
        // Seed and test name together keep tests from sharing stored data.
        m_Data = std::filesystem::temp_directory_path() /
                 ("crowdbus-level-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Data);
        engine::Paths::SetDataDirectory(m_Data.string());
        engine::Random::InitState(20240611u);
        MOLVE::Manager::UpdateManager::Instance();
        // A static outlives the world, so a gate left touched by an earlier test would otherwise
        // keep gates shut here.
        MOLVE::Game::Gate::hasTriggerDoor = false;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        std::filesystem::remove_all(m_Data, ignored);
    }

    // A missing prefab records a failure and returns null, so callers that go on to use the object
    // should check it first.
    static engine::GameObject* Spawn(const std::string& path, engine::Vector3 position = {0, 0, 0}) {
        engine::GameObject* original = engine::Resources::LoadTemplate(path);
        EXPECT_NE(original, nullptr) << path;
        if (original == nullptr) return nullptr;
        return engine::Instantiate(*original, position, engine::Quat::Identity());
    }

    // The caller owns the definition and must keep it alive while a level or a placed object uses
    // it.
    static std::unique_ptr<Korvane::Runner::LevelDefinition> Definition(float length, float width) {
        auto definition = std::make_unique<Korvane::Runner::LevelDefinition>();
        definition->LevelLength = length;
        definition->LevelWidth = width;
        return definition;
    }

    static int CountRootsNamed(const std::string& name) {
        int count = 0;
        engine::Scene scene = engine::SceneManager::GetActiveScene();
        std::vector<engine::GameObject*> roots;
        scene.GetRootGameObjects(roots);
        // A destroyed object can stay around until the next step, hence the IsAlive check.
        for (engine::GameObject* root : roots)
            if (root->IsAlive() && root->Name() == name) ++count;
        return count;
    }

    engine::World world;

private:
    std::filesystem::path m_Data;
};
