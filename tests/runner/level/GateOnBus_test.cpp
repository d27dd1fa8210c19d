/*
 * Drives a bus through gates in a headless world and checks how contact changes its length and
 * width. A test places gates with Place, moves the bus with DriveTo, then reads the gate's `apply`
 * flag and the body's size. The static `Gate::hasTriggerDoor` is shared between gates: a touched
 * gate takes it, and other gates stay shut while it is held. To make a second gate react, a test
 * must first leave the used one or reset it.
 */
#include <gtest/gtest.h>

#include "BusSupport.h"
#include "LevelTestSupport.h"
#include "platform/core/Log.h"
#include "runner/MulGate.h"
#include "support/SoundLog.h"

using MOLVE::Game::Gate;
using MOLVE::Game::GateType;
using MOLVE::Game::MulGate;

namespace {

class GateOnBusTest : public LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        bus = bus_support::MakeBus({0, 0, -20});
        ASSERT_NE(bus, nullptr);
        world.Step();
        // The body starts at the upgrades' size; give it room to grow and shrink.
        bus->BusBehaviour()->SetLength(0.5f);
        bus->BusBehaviour()->SetWidth(0.5f);
    }
    template <typename T>
    T* Place(const std::string& path, GateType type, int value, engine::Vector3 position) {
        engine::GameObject* object = Spawn(path, position);
        T* gate = object != nullptr ? object->GetComponent<T>() : nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return a pointer.
        EXPECT_NE(gate, nullptr);
        if (gate == nullptr) return nullptr;
        gate->type = type;
        gate->value = value;
        // Runs last so that the type and value just written are in place.
        gate->Init();
        return gate;
    }
    // Puts the bus there and runs frames until a fixed step has reported contacts.
    void DriveTo(engine::Vector3 position) {
        bus->transform().SetPosition(position);
        world.StepFrames(3);
    }
    Korvane::Runner::PlayerController* bus = nullptr;
};

}  // namespace

// An add gate moves the size by 0.05 per unit: 3 gives 0.5 + 0.15 = 0.65 and -2 gives 0.4. A
// MulGate multiplies by a positive value and divides by a negative one: 2 gives 1.0 and -4 gives
// 0.5 / 4 = 0.125.
TEST_F(GateOnBusTest, GateValuesChangeTheBusSize) {
    const struct {
        const char* path;
        GateType type;
        int value;
        float length;
        float width;
        float startSize = 0.5f;
    } cases[] = {
        {"Prefabs/Gate", GateType::Length, 3, 0.65f, 0.5f},
        {"Prefabs/Gate", GateType::Width, -2, 0.5f, 0.4f},
        {"Prefabs/MulGate", GateType::Length, 2, 1.0f, 0.5f},
        {"Prefabs/MulGate", GateType::Width, -2, 0.5f, 0.25f},
        {"Prefabs/MulGate", GateType::Length, -4, 0.125f, 0.5f},
        // An add gate cannot take the size below the body's range.
        {"Prefabs/Gate", GateType::Length, -4, 0.0f, 0.1f, 0.1f},
        // Multiplying a size of 0 lifts it to 0.1; dividing it or multiplying by 0 leaves nothing.
        {"Prefabs/MulGate", GateType::Length, 2, 0.1f, 0.0f, 0.0f},
        {"Prefabs/MulGate", GateType::Width, 3, 0.0f, 0.1f, 0.0f},
        {"Prefabs/MulGate", GateType::Width, -2, 0.0f, 0.0f, 0.0f},
        {"Prefabs/MulGate", GateType::Length, 0, 0.0f, 0.5f},
    };
    float z = 0;
    for (const auto& c : cases) {
        CarBehaviour* body = bus->BusBehaviour();
        body->SetLength(c.startSize);
        body->SetWidth(c.startSize);
        // Gates stand 40 apart, so the stop at z + 20 lies midway between two of them.
        z += 40;
        // The std::string makes this compare text, where two char pointers would compare
        // addresses. The cast gives both branches the type Gate*.
        Gate* gate = c.path == std::string("Prefabs/Gate")
                         ? Place<Gate>(c.path, c.type, c.value, {0, 0, z})
                         : static_cast<Gate*>(Place<MulGate>(c.path, c.type, c.value, {0, 0, z}));
        ASSERT_NE(gate, nullptr);
        DriveTo({0, 0, z});
        EXPECT_TRUE(gate->apply) << c.value;
        EXPECT_NEAR(body->Length(), c.length, 1e-5f) << c.path << " " << c.value << " from " << c.startSize;
        EXPECT_NEAR(body->Width(), c.width, 1e-5f) << c.path << " " << c.value << " from " << c.startSize;
        DriveTo({0, 0, z + 20});  // leaving a used gate frees the shared flag
        EXPECT_FALSE(Gate::hasTriggerDoor);
    }
}

// The gates flank the bus at the same z. The first takes the shared flag and adds 4 * 0.05 to the
// length, 0.5 to 0.7; the second finds the flag taken and leaves the width at 0.5.
TEST_F(GateOnBusTest, OfTwoGatesTouchedInOneStepOnlyTheFirstReportedReacts) {
    Gate* first = Place<Gate>("Prefabs/Gate", GateType::Length, 4, {-1.3f, 0, 30});
    Gate* second = Place<Gate>("Prefabs/Gate", GateType::Width, 4, {1.3f, 0, 30});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DriveTo({0, 0, 30});
    EXPECT_TRUE(first->apply);
    EXPECT_FALSE(second->apply);
    EXPECT_NEAR(bus->BusBehaviour()->Length(), 0.7f, 1e-5f);
    EXPECT_NEAR(bus->BusBehaviour()->Width(), 0.5f, 1e-5f);
    // Leaving both does not let the other one react later.
    DriveTo({0, 0, 60});
    EXPECT_FALSE(second->apply);
    EXPECT_NEAR(bus->BusBehaviour()->Width(), 0.5f, 1e-5f);
}

TEST_F(GateOnBusTest, AUsedGateIsFreshAgainAfterAReset) {
    Gate* gate = Place<Gate>("Prefabs/Gate", GateType::Length, 2, {0, 0, 30});
    ASSERT_NE(gate, nullptr);
    DriveTo({0, 0, 30});
    ASSERT_TRUE(gate->apply);
    world.StepFrames(30);
    EXPECT_NEAR(gate->Render()->LocalScale().x, 0.0f, 1e-4f);
    // The bus still stands at the gate, so it is the reset, not leaving, that frees the shared
    // flag.
    gate->ResetSpawnable();
    EXPECT_FALSE(gate->apply);
    EXPECT_EQ(gate->Render()->LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_FALSE(Gate::hasTriggerDoor);
}

TEST_F(GateOnBusTest, AGateWithoutTypeFailsAndBlocksOtherGatesUntilReset) {
    Gate* broken = Place<Gate>("Prefabs/Gate", GateType::None, 5, {0, 0, 30});
    Gate* later = Place<Gate>("Prefabs/Gate", GateType::Length, 5, {0, 0, 60});
    ASSERT_NE(broken, nullptr);
    engine::LogCapture capture;
    DriveTo({0, 0, 30});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Error Gate Type Activate"));
    EXPECT_FALSE(broken->apply);
    EXPECT_TRUE(Gate::hasTriggerDoor);
    EXPECT_NEAR(bus->BusBehaviour()->Length(), 0.5f, 1e-5f);
    // Leaving the broken gate does not free the flag it took, so the gate at 60 stays shut.
    DriveTo({0, 0, 60});
    EXPECT_FALSE(later->apply);
    broken->ResetSpawnable();
    // The bus already stands at the second gate; it leaves for 90 and returns so that the contact
    // begins anew after the reset.
    DriveTo({0, 0, 90});
    DriveTo({0, 0, 60});
    EXPECT_TRUE(later->apply);
}

TEST_F(GateOnBusTest, OnlyThePlayerLayerOpensAGate) {
    Gate* gate = Place<Gate>("Prefabs/Gate", GateType::Length, 5, {0, 0, 30});
    bus->gameObject().SetLayer(0);
    DriveTo({0, 0, 30});
    EXPECT_FALSE(gate->apply);
    EXPECT_FALSE(Gate::hasTriggerDoor);
}

TEST_F(GateOnBusTest, AGateChimesWhenItActsAndNotWhenTheBusComesBackThroughIt) {
    ASSERT_NE(Spawn("Prefabs/AudioManager"), nullptr);
    world.StepFrames(10);  // the manager starts; past the first effect's spacing
    Gate* gate = Place<Gate>("Prefabs/Gate", GateType::Length, 2, {0, 0, 30});
    ASSERT_NE(gate, nullptr);
    // Drops what was logged while the manager started, so the counts below come from the passes
    // alone.
    crowdbus::support::SilentAudio().ClearLog();
    DriveTo({0, 0, 30});
    ASSERT_TRUE(gate->apply);
    EXPECT_EQ(crowdbus::support::TimesPlayed("Audio/Gate", true), 1);
    DriveTo({0, 0, 60});
    world.StepFrames(10);
    DriveTo({0, 0, 30});  // a used gate does nothing, and says nothing
    EXPECT_EQ(crowdbus::support::TimesPlayed("Audio/Gate"), 1);
}
