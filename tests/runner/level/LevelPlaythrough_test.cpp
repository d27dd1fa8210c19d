/*
 * Plays whole levels with a simple bot and checks that it gathers passengers, reaches the end with
 * some aboard and raises the win event. In each frame ChooseTarget picks an x from the level's
 * active spawnables, the test turns it into a steering delta, and the world steps once. Steering
 * stops when the bus reports EndForward, and the loop ends on the win event or at the frame limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelTestSupport.h"
#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/PassengerContainer.h"
#include "bus/road/PassengerGroup.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "runner/GameManager.h"
#include "runner/LevelManager.h"
#include "runner/MulGate.h"
#include "runner/PlayerController.h"
#include "runner/Trap.h"

using Korvane::Runner::PlayerController;

namespace {

struct WinCounter : Korvane::Core::IGameEventListener {
    int raised = 0;
    void OnEventRaised() override { ++raised; }
};

// Steers like a careful player: toward the next crowd or good gate ahead, away from traps.
float ChooseTarget(const PlayerController& bus) {
    const engine::Vector3 at = bus.transform().Position();
    // Distance to the nearest object that has set a target so far; it starts far beyond the 30
    // units looked ahead.
    float best = 1e9f;
    float target = at.x;
    for (const auto& ref : Korvane::Runner::LevelManager::Instance()->ActiveSpawnables()) {
        const Korvane::Runner::Spawnable* s = ref.Get();
        if (s == nullptr) continue;
        const engine::Vector3 p = s->transform().Position();
        const float ahead = p.z - at.z;
        if (ahead < 1.0f || ahead > 30.0f || ahead >= best) continue;
        float wanted = 0;
        if (auto* gate = dynamic_cast<const MOLVE::Game::Gate*>(s)) {
            if (gate->apply) continue;
            // A MulGate helps only above 1: a value of 1 changes nothing, 0 wipes the size out and
            // a negative one divides. An add gate helps from 1 up.
            const bool good =
                dynamic_cast<const MOLVE::Game::MulGate*>(s) != nullptr ? gate->value > 1 : gate->value > 0;
            // A bad gate is dodged by aiming at the mirrored x: one at 1.3 sends the bus to -1.3.
            wanted = good ? p.x : -p.x;
        } else if (dynamic_cast<const MOLVE::Game::Trap*>(s) != nullptr) {
            wanted = p.x > 0 ? -2.0f : 2.0f;
        } else if (auto* group = dynamic_cast<const PassengerGroup*>(s)) {
            if (group->Passengers().empty()) continue;
            wanted = p.x;
        } else {
            continue;
        }
        // Reached only by objects that set a target, so a used gate or an empty group does not
        // hide a crowd behind it.
        best = ahead;
        target = wanted;
    }
    return target;
}

class LevelPlaythroughTest : public LevelWorldTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(LevelPlaythroughTest, ASteeringBotReachesTheEndWithPassengersAndWins) {
    const int n = GetParam();
    // Pads one-digit levels: 6 gives "Levels/Level06", 12 gives "Levels/Level12".
    const std::string path = (n < 10 ? "Levels/Level0" : "Levels/Level") + std::to_string(n);
    auto* level = engine::Resources::Load<Korvane::Runner::LevelDefinition>(path);
    ASSERT_NE(level, nullptr);
    engine::GameObject* busObject = Spawn("Prefabs/Bus");
    ASSERT_NE(busObject, nullptr);
    auto* bus = busObject->GetComponent<PlayerController>();
    auto* manager = engine::GameObject::Create("GameManager")->AddComponent<Korvane::Runner::GameManager>();
    auto* win = engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win");
    ASSERT_NE(win, nullptr);
    manager->m_WinEvent = win;
    WinCounter heard;
    win->AddListener(&heard);

    world.Step();
    manager->LoadLevel(level);
    world.Step();
    bus->moveable = true;

    int atEnd = -1;
    int mostAboard = 0;
    // The frame limit turns a bus that gets stuck into a failed test instead of an endless loop.
    for (int frame = 0; frame < 12000 && heard.raised == 0; ++frame) {
        if (!bus->EndForward()) {
            const float max = bus->MaxXPosition();
            const float target = engine::Mathf::Clamp(ChooseTarget(*bus), -max, max);
            // The delta is a share of the full width: with max at 3, going from -3 to 3 is 6 / 6 =
            // 1.
            bus->SetDeltaPosition((target - bus->TargetPosition()) / (2.0f * max));
        } else if (atEnd < 0) {
            // Taken once, in the first frame that finds the end reached; -1 marks it as not yet
            // taken.
            atEnd = bus->Container()->PassengerCount();
        }
        mostAboard = std::max(mostAboard, bus->Container()->PassengerCount());
        world.Step();
    }
    // The counter is on the stack while the event comes from Resources, so it must be removed
    // before the test returns.
    win->RemoveListener(&heard);
    EXPECT_GT(mostAboard, 10) << path;
    EXPECT_GT(atEnd, 0) << path << " reached the end empty";
    EXPECT_GT(heard.raised, 0) << path << " was not won";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlaythroughTest, ::testing::Values(1, 3, 6, 12, 20, 30));
