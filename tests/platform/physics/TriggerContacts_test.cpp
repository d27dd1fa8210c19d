#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using engine::GameObject;
using engine::Vector3;
using physicstest::ContactRecorder;
using physicstest::CountOf;
using physicstest::LinesOf;
using physicstest::MakeBox;
using physicstest::StepFixed;

namespace {

std::vector<std::string> Expected(const std::string& self, const std::string& other, int enter, int exit) {
    std::vector<std::string> lines{self + " enter " + other + " @" + std::to_string(enter)};
    for (int step = enter + 1; step < exit; ++step)
        lines.push_back(self + " stay " + other + " @" + std::to_string(step));
    lines.push_back(self + " exit " + other + " @" + std::to_string(exit));
    return lines;
}

// Moved by script, as the bus is: contacts need a body on one side.
GameObject* Kinematic(GameObject* object) {
    object->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    return object;
}

ContactRecorder* Listen(GameObject* object, std::vector<std::string>& log) {
    auto* recorder = object->AddComponent<ContactRecorder>();
    recorder->log = &log;
    return recorder;
}

// ---- one box passing through a zone ----

enum class MoverBody { None, Kinematic, Dynamic };

struct PassCase {
    const char* name;
    MoverBody body;
    bool moverIsTrigger;
    bool reports;
    // The mover starts at x = -3.05 and travels 0.1 per step through a unit zone at the origin. A
    // script moves it before the step (seen by that step); a dynamic body moves during the step
    // (seen by the next one).
    int enterStep;
    int exitStep;
};

class ZonePass : public ::testing::TestWithParam<PassCase> {
protected:
    std::vector<std::string> log;
    engine::World world;
};

TEST_P(ZonePass, BeginsOncePersistsEveryStepAndEndsOnceForBothObjects) {
    const PassCase& c = GetParam();
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    GameObject* mover = MakeBox("Mover", Vector3(-3.05f, 0, 0), Vector3(1), c.moverIsTrigger);
    if (c.body == MoverBody::None || c.body == MoverBody::Kinematic) {
        mover->AddComponent<physicstest::Mover>()->velocity = Vector3(5, 0, 0);
        if (c.body == MoverBody::Kinematic) mover->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    } else {
        auto* body = mover->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        body->SetVelocity(Vector3(5, 0, 0));
    }
    Listen(zone, log);
    Listen(zone, log);  // every component of the object hears it
    Listen(mover, log);

    StepFixed(world, c.exitStep + 5);
    if (!c.reports) {
        EXPECT_TRUE(log.empty());
        return;
    }

    std::vector<std::string> twice;
    for (const std::string& line : Expected("Zone", "Mover", c.enterStep, c.exitStep)) {
        twice.push_back(line);
        twice.push_back(line);
    }
    EXPECT_EQ(LinesOf(log, "Zone "), twice);
    EXPECT_EQ(LinesOf(log, "Mover "), Expected("Mover", "Zone", c.enterStep, c.exitStep));
    EXPECT_EQ(engine::PhysicsSystem::Current().ActiveContactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Movers, ZonePass,
    ::testing::Values(PassCase{"KinematicBody", MoverBody::Kinematic, false, true, 21, 41},
                      PassCase{"KinematicTrigger", MoverBody::Kinematic, true, true, 21, 41},
                      PassCase{"DynamicBodyMovedByVelocity", MoverBody::Dynamic, false, true, 22, 42},
                      PassCase{"SolidWithoutBody", MoverBody::None, false, false, 0, 41},
                      PassCase{"TriggerWithoutBody", MoverBody::None, true, false, 0, 41}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- layers ----

class TriggerContacts : public ::testing::Test {
protected:
    // Declared first: the world's teardown ends contacts, and the recorders write them here.
    std::vector<std::string> log;
    engine::World world;
};

TEST_F(TriggerContacts, IgnoredLayerPairReportsNothingAndIgnoringMidContactEndsIt) {
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    zone->SetLayer(6);
    GameObject* bus = Kinematic(MakeBox("Bus", Vector3(0.5f, 0, 0), Vector3(1), false));
    bus->SetLayer(7);
    Listen(zone, log);
    Listen(bus, log);

    engine::Physics::IgnoreLayerCollision(6, 7);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(7, 6));
    StepFixed(world, 3);
    EXPECT_TRUE(log.empty());

    engine::Physics::IgnoreLayerCollision(6, 7, false);
    StepFixed(world, 2);
    EXPECT_EQ(LinesOf(log, "Zone "), (std::vector<std::string>{"Zone enter Bus @4", "Zone stay Bus @5"}));

    engine::Physics::IgnoreLayerCollision(7, 6);
    StepFixed(world, 3);
    EXPECT_EQ(LinesOf(log, "Zone ").back(), "Zone exit Bus @6");
    EXPECT_EQ(LinesOf(log, "Zone ").size(), 3u);
}

TEST_F(TriggerContacts, ChangingLayerIntoAnIgnoredOneEndsTheContact) {
    // A boarding passenger moves to a layer the crowd's zone ignores.
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    zone->SetLayer(6);
    GameObject* passenger = Kinematic(MakeBox("Passenger", Vector3(0.2f, 0, 0), Vector3(0.4f), false));
    passenger->SetLayer(7);
    Listen(zone, log);
    engine::Physics::IgnoreLayerCollision(6, 9);

    StepFixed(world, 2);
    passenger->SetLayer(9);
    StepFixed(world, 2);
    passenger->SetLayer(7);
    StepFixed(world, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Passenger @1", "Zone stay Passenger @2",
                                             "Zone exit Passenger @3", "Zone enter Passenger @5"}));
}

TEST_F(TriggerContacts, LayerNumbersOutsideTheRangeAreRefused) {
    EXPECT_THROW(engine::Physics::IgnoreLayerCollision(-1, 3), engine::ArgumentError);
    EXPECT_THROW(engine::Physics::IgnoreLayerCollision(3, 32), engine::ArgumentError);
    EXPECT_THROW(engine::Physics::GetIgnoreLayerCollision(32, 0), engine::ArgumentError);
}

// ---- who meets whom ----

TEST_F(TriggerContacts, VolumesWithoutBodiesNeverMeetAndABodyNeverMeetsItself) {
    // Zones standing on the road and overlapping each other, as gates side by side do.
    GameObject* road = MakeBox("Road", Vector3(0, -0.5f, 0), Vector3(10, 1, 10), false);
    GameObject* left = MakeBox("Left", Vector3(-0.4f, 0.5f, 0), Vector3(1), true);
    GameObject* right = MakeBox("Right", Vector3(0.4f, 0.5f, 0), Vector3(1), true);
    for (GameObject* o : {road, left, right}) Listen(o, log);
    // A passenger: a body with a solid capsule and a trigger ball on the same object.
    GameObject* passenger = GameObject::Create("Passenger");
    passenger->transform().SetPosition(Vector3(10, 0, 0));
    passenger->AddComponent<engine::CapsuleCollider>()->SetRadius(0.2f);
    auto* ball = passenger->AddComponent<engine::SphereCollider>();
    ball->SetTrigger(true);
    passenger->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    Listen(passenger, log);

    StepFixed(world, 3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine::PhysicsSystem::Current().ActiveContactCount(), 0u);
}

TEST_F(TriggerContacts, ReshapingAVolumeKeepsItsContactGoing) {
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    GameObject* bus = Kinematic(MakeBox("Bus", Vector3(0.5f, 0, 0), Vector3(1), false));
    Listen(zone, log);
    StepFixed(world, 2);
    bus->GetComponent<engine::BoxCollider>()->SetSize(Vector3(1.5f, 1, 1));
    zone->GetComponent<engine::BoxCollider>()->SetCenter(Vector3(0.1f, 0, 0));
    StepFixed(world, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Bus @1", "Zone stay Bus @2", "Zone stay Bus @3",
                                             "Zone stay Bus @4"}));
}

// ---- handlers that destroy ----

enum class Kill { Deferred, Immediate };

struct DestroyCase {
    const char* name;
    Kill kill;
    bool moverFirst;  // the mover's collider was made first, so it hears the begin first
};

class DestroyMidDispatch : public ::testing::TestWithParam<DestroyCase> {
protected:
    // Declared first: the world's teardown ends contacts, and the recorders write them here.
    std::vector<std::string> log;
    engine::World world;
};

TEST_P(DestroyMidDispatch, TheZoneHearsTheEndAtOnceAndNothingAfter) {
    const DestroyCase& c = GetParam();
    GameObject* mover = nullptr;
    GameObject* zone = nullptr;
    if (c.moverFirst) mover = Kinematic(MakeBox("Mover", Vector3(0.5f, 0, 0), Vector3(1), false));
    zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    if (!c.moverFirst) mover = Kinematic(MakeBox("Mover", Vector3(0.5f, 0, 0), Vector3(1), false));
    // A second zone meets the mover in the same pass, after the first.
    GameObject* later = MakeBox("Later", Vector3(1.2f, 0, 0), Vector3(1), true);
    Listen(mover, log);
    Listen(later, log);
    engine::Ref<GameObject> target(mover);
    Listen(zone, log)->onEnter = [&](engine::Collider&) {
        if (GameObject* m = target.Get()) {
            if (c.kill == Kill::Deferred) {
                engine::Destroy(m);
            } else {
                engine::DestroyImmediate(m);
            }
        }
    };

    StepFixed(world, 4);

    EXPECT_EQ(LinesOf(log, "Zone "), (std::vector<std::string>{"Zone enter Mover @1", "Zone exit Mover @1"}));
    EXPECT_EQ(LinesOf(log, "Mover "),
              c.moverFirst ? std::vector<std::string>{"Mover enter Zone @1"} : std::vector<std::string>{});
    // The later zone's pair with the mover ended before it began.
    EXPECT_TRUE(LinesOf(log, "Later ").empty());
    EXPECT_EQ(engine::PhysicsSystem::Current().ActiveContactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kills, DestroyMidDispatch,
                         ::testing::Values(DestroyCase{"DeferredZoneFirst", Kill::Deferred, false},
                                           DestroyCase{"DeferredMoverFirst", Kill::Deferred, true},
                                           DestroyCase{"ImmediateZoneFirst", Kill::Immediate, false},
                                           DestroyCase{"ImmediateMoverFirst", Kill::Immediate, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContacts, AColliderDisabledMidDispatchGetsNoFurtherCallbacks) {
    GameObject* first = MakeBox("First", Vector3(-0.6f, 0, 0), Vector3(1), true);
    GameObject* second = MakeBox("Second", Vector3(0.6f, 0, 0), Vector3(1), true);
    GameObject* bus = Kinematic(MakeBox("Bus", Vector3(0), Vector3(1), false));
    Listen(second, log);
    Listen(bus, log);
    Listen(first, log)->onEnter = [&](engine::Collider& other) { other.SetEnabled(false); };

    StepFixed(world, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"First enter Bus @1", "First exit Bus @1"}));
    (void)bus;
}

// ---- a volume leaving the world ----

struct LeaveCase {
    const char* name;
    std::function<void(GameObject& mover)> leave;
    bool moverStillHears;  // its components are alive to hear the end
    std::function<void(GameObject& mover)> comeBack;
};

class LeavingTheWorld : public ::testing::TestWithParam<LeaveCase> {
protected:
    // Declared first: the world's teardown ends contacts, and the recorders write them here.
    std::vector<std::string> log;
    engine::World world;
};

TEST_P(LeavingTheWorld, EndsTheContactOnceAndStopsPersisting) {
    const LeaveCase& c = GetParam();
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    GameObject* holder = GameObject::Create("Holder");
    GameObject* mover = Kinematic(MakeBox("Mover", Vector3(0.5f, 0, 0), Vector3(1), false));
    mover->transform().SetParent(&holder->transform());
    Listen(zone, log);
    Listen(mover, log);
    StepFixed(world, 3);
    ASSERT_EQ(CountOf(log, "Zone stay Mover"), 2);

    c.leave(*mover);
    StepFixed(world, 3);

    const std::vector<std::string> zoneLines = LinesOf(log, "Zone ");
    EXPECT_EQ(CountOf(zoneLines, "exit Mover"), 1);
    EXPECT_EQ(CountOf(zoneLines, "stay Mover"), 2);
    EXPECT_EQ(zoneLines.size(), 4u);
    EXPECT_EQ(CountOf(log, "Mover exit Zone"), c.moverStillHears ? 1 : 0);

    if (!c.comeBack) return;
    c.comeBack(*mover);
    StepFixed(world, 1);
    EXPECT_EQ(CountOf(log, "Zone enter Mover"), 2);
}

const auto BoxOf = [](GameObject& o) { return o.GetComponent<engine::BoxCollider>(); };

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheWorld,
    ::testing::Values(
        LeaveCase{"ColliderDisabled", [](GameObject& o) { BoxOf(o)->SetEnabled(false); }, true,
                  [](GameObject& o) { BoxOf(o)->SetEnabled(true); }},
        LeaveCase{"ObjectDeactivated", [](GameObject& o) { o.SetActive(false); }, true,
                  [](GameObject& o) { o.SetActive(true); }},
        LeaveCase{"ParentDeactivated", [](GameObject& o) { o.Parent()->SetActive(false); }, true,
                  [](GameObject& o) { o.Parent()->SetActive(true); }},
        LeaveCase{"ColliderDestroyed", [](GameObject& o) { engine::Destroy(BoxOf(o)); }, true, nullptr},
        LeaveCase{"ObjectDestroyed", [](GameObject& o) { engine::Destroy(&o); }, false, nullptr},
        LeaveCase{"ObjectDestroyedImmediately", [](GameObject& o) { engine::DestroyImmediate(&o); }, false,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- order ----

// Six zones made in one order, placed in the reverse one and entered into the world in a seeded
// shuffle, all touched by the bus in the same step.
std::vector<std::string> SimultaneousBegins(std::uint32_t seed) {
    std::vector<std::string> log;
    engine::WorldConfig config;
    config.seed = seed;
    engine::World world(config);
    std::vector<GameObject*> zones;
    for (int i = 0; i < 6; ++i)
        zones.push_back(MakeBox("Z" + std::to_string(i), Vector3(5.0f - 2.0f * static_cast<float>(i), 0, 0),
                                Vector3(1), true));
    for (int i = 0; i < 6; ++i) {
        GameObject* z = zones[static_cast<std::size_t>(engine::Random::Range(0, 6))];
        z->SetActive(false);
        z->SetActive(true);
    }
    GameObject* bus = Kinematic(MakeBox("Bus", Vector3(0), Vector3(14, 1, 1), false));
    Listen(bus, log);
    StepFixed(world, 1);
    // Copied before the world goes: its teardown ends the contacts too.
    std::vector<std::string> begins = log;
    return begins;
}

TEST(TriggerOrder, SimultaneousContactsArriveInCreationOrderInEveryRun) {
    const std::vector<std::string> first = SimultaneousBegins(7);
    const std::vector<std::string> second = SimultaneousBegins(7);
    const std::vector<std::string> otherSeed = SimultaneousBegins(12345);
    const std::vector<std::string> expected{"Bus enter Z0 @1", "Bus enter Z1 @1", "Bus enter Z2 @1",
                                            "Bus enter Z3 @1", "Bus enter Z4 @1", "Bus enter Z5 @1"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, first);
    EXPECT_EQ(otherSeed, first);
}

// ---- failures ----

class Thrower : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(TriggerContacts, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    engine::LogCapture capture;
    GameObject* zone = MakeBox("Zone", Vector3(0), Vector3(1), true);
    zone->AddComponent<Thrower>();
    Listen(zone, log);
    GameObject* bus = Kinematic(MakeBox("Bus", Vector3(0.5f, 0, 0), Vector3(1), false));
    Listen(bus, log);
    StepFixed(world, 2);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "OnTriggerEnter on 'Zone': boom"));
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Bus @1", "Bus enter Zone @1", "Zone stay Bus @2",
                                             "Bus stay Zone @2"}));
}

}  // namespace
