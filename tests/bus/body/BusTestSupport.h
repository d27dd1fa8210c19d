/*
 * Shared fixture for the bus body tests: it builds an engine world over the project's assets with
 * a scratch data directory, and sets the width and length upgrades to zero so that tests start
 * from the same bus. No bus exists until a test calls SpawnBus, and passengers come from the
 * object pool through SpawnPassenger or Board. Time passes only when the world is stepped, so
 * expectations about timing are really expectations about frame counts.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/DoorBehaviour.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "economy/UpgradeManager.h"
#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "runner/PlayerController.h"

// A headless world on the real content with the bus template spawned and started.
class BusTest : public ::testing::Test {
protected:
    using PlayerController = Korvane::Runner::PlayerController;

    void SetUp() override {
        // The running test's name goes into the path, so differently named tests do not share
        // data.
        m_Data =
            std::filesystem::temp_directory_path() /
            ("crowdbus-bus-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_Data);
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = m_Data.string();
        world = std::make_unique<engine::World>(config);
        MOLVE::Manager::UpdateManager::Instance();
        SetUpgrades(0.0f, 0.0f);
    }
    void TearDown() override {
        // The world goes first because it was configured with the directory deleted next. The
        // error_code overload keeps a failed delete from throwing.
        world.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_Data, ignored);
    }

    static void SetUpgrades(float width, float length) {
        auto* upgrades = MOLVE::Manager::UpgradeManager::Instance();
        upgrades->Get(MOLVE::Manager::UpgradeType::Width)->Setvalue(width);
        upgrades->Get(MOLVE::Manager::UpgradeType::Length)->Setvalue(length);
    }

    // EXPECT_NE records a failure but does not leave the function, hence the separate null return,
    // which callers must check. The single step lets the new bus start before its component is
    // used.
    PlayerController* SpawnBus() {
        engine::GameObject* original = engine::Resources::LoadTemplate("Prefabs/Bus");
        EXPECT_NE(original, nullptr);
        if (original == nullptr) return nullptr;
        engine::GameObject* bus = engine::Instantiate(*original);
        world->Step();
        return bus->GetComponent<PlayerController>();
    }

    // A waiting passenger from the pool, held still (no road under it in these worlds).
    static Passenger* SpawnPassenger(engine::Vector3 position = {0, 0, 20}) {
        Passenger* p = MOLVE::Manager::ObjectPool::Instance()->Instantiate<Passenger>("Prefabs/Passenger");
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        p->transform().SetPosition(position);
        p->DisablePhysics();
        return p;
    }

    // Boards n passengers straight away, as contacts would; aboard they are loose bodies again.
    static void Board(PassengerContainer& store, int n) {
        for (int i = 0; i < n; ++i) {
            Passenger* p = SpawnPassenger();
            // A failed spawn is skipped, so fewer than n may board; SpawnPassenger has already
            // recorded the failure.
            if (p == nullptr) continue;
            p->Wake();
            store.AddPassenger(*p);
        }
    }

    // Rounds to the nearest whole frame at 60 frames a second: 0.4 s gives 24.5, which is cut to
    // 24.
    void StepSeconds(float seconds) { world->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    static void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float eps = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, eps);
        EXPECT_NEAR(actual.y, expected.y, eps);
        EXPECT_NEAR(actual.z, expected.z, eps);
    }

    std::unique_ptr<engine::World> world;

private:
    std::filesystem::path m_Data;
};
