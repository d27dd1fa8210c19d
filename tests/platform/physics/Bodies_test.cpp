#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using engine::ForceMode;
using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Transform;
using engine::Vector3;
using physicstest::MakeBox;
using physicstest::MakeSphere;
using physicstest::StepFixed;

namespace {

class Bodies : public ::testing::Test {
protected:
    // A floor whose top face is y = 0.
    GameObject* MakeGround() { return MakeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), false); }

    Rigidbody* MakeBall(const Vector3& position, float radius = 0.5f) {
        return MakeSphere("Ball", position, radius, false)->AddComponent<Rigidbody>();
    }

    engine::World world;
};

TEST_F(Bodies, ADynamicSphereFallsUnderGravityAndComesToRestOnAStaticBox) {
    MakeGround();
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    Transform& t = ball->transform();

    StepFixed(world, 25);
    // 25 steps of 0.02 s, integrated step by step: drop = g dt^2 n(n+1)/2.
    const float drop = 9.81f * 0.02f * 0.02f * 25 * 26 / 2;
    EXPECT_NEAR(t.Position().y, 5.0f - drop, 0.02f);
    EXPECT_LT(ball->Velocity().y, -4.0f);

    StepFixed(world, 150);
    EXPECT_NEAR(t.Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(t.Position().x, 0.0f, 0.01f);
    EXPECT_NEAR(ball->Velocity().y, 0.0f, 0.05f);
}

TEST_F(Bodies, WithoutGravityABodyKeepsItsPlaceAndItsVelocity) {
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    ball->SetUseGravity(false);
    StepFixed(world, 10);
    EXPECT_NEAR(ball->transform().Position().y, 5.0f, 1e-4f);
    ball->SetVelocity(Vector3(1, 0, 0));
    StepFixed(world, 50);
    EXPECT_NEAR(ball->transform().Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(ball->Velocity().x, 1.0f, 1e-4f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float velocityAtOnce;     // right after the call
    float velocityAfterStep;  // after one fixed step
};

class Forces : public Bodies, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ChangeTheVelocityAsTheirModeSays) {
    const ForceCase& c = GetParam();
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    ball->SetUseGravity(false);
    ball->SetMass(2.0f);
    StepFixed(world, 1);
    ball->AddForce(Vector3(0, 10, 0), c.mode);
    EXPECT_NEAR(ball->Velocity().y, c.velocityAtOnce, 1e-4f);
    StepFixed(world, 1);
    EXPECT_NEAR(ball->Velocity().y, c.velocityAfterStep, 1e-4f);
    StepFixed(world, 1);
    EXPECT_NEAR(ball->Velocity().y, c.velocityAfterStep, 1e-4f);  // a force lasts one step
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Forces,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 0.0f, 10.0f / 2 * 0.02f},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
                      ForceCase{"Impulse", ForceMode::Impulse, 5.0f, 5.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, AKinematicBodyIgnoresForcesAndGravity) {
    Rigidbody* body = MakeBall(Vector3(0, 5, 0));
    body->SetIsKinematic(true);
    body->AddForce(Vector3(0, 100, 0), ForceMode::Impulse);
    body->SetVelocity(Vector3(3, 0, 0));
    StepFixed(world, 10);
    EXPECT_EQ(body->transform().Position(), Vector3(0, 5, 0));
    EXPECT_EQ(body->Velocity(), Vector3(0));
}

TEST_F(Bodies, AKinematicBodyFollowsItsTransformAndPushesDynamicBodiesAside) {
    MakeGround();
    GameObject* pusher = MakeBox("Pusher", Vector3(-3, 0.5f, 0), Vector3(1), false);
    Rigidbody* kinematic = pusher->AddComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    Rigidbody* ball = MakeBall(Vector3(0, 0.5f, 0));
    StepFixed(world, 20);

    // Moved by script: found there by queries and by the simulation.
    pusher->transform().SetPosition(Vector3(-3, 0.5f, 4));
    StepFixed(world, 1);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(-10, 0.5f, 4), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Pusher");
    EXPECT_EQ(pusher->transform().Position(), Vector3(-3, 0.5f, 4));

    // Moved by the body: the transform follows after the step, and the ball is shoved along +x.
    pusher->transform().SetPosition(Vector3(-3, 0.5f, 0));
    for (int i = 1; i <= 50; ++i) {
        kinematic->MovePosition(Vector3(-3 + 0.05f * static_cast<float>(i), 0.5f, 0));
        StepFixed(world, 1);
    }
    EXPECT_NEAR(pusher->transform().Position().x, -0.5f, 1e-4f);
    EXPECT_GT(ball->transform().Position().x, 0.4f);
    EXPECT_NEAR(pusher->transform().Position().y, 0.5f, 1e-5f);
}

struct RotationCase {
    const char* name;
    bool freeze;
};

class FrozenRotation : public Bodies, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(FrozenRotation, ABoxDroppedOnItsEdgeTurnsOnlyWhenRotationIsFree) {
    MakeGround();
    GameObject* box = MakeBox("Crate", Vector3(0, 2, 0), Vector3(1), false);
    const Quaternion tilted = engine::Quat::Euler(0, 0, 30);
    box->transform().SetRotation(tilted);
    Rigidbody* body = box->AddComponent<Rigidbody>();
    body->SetFreezeRotation(GetParam().freeze);
    EXPECT_EQ(body->FreezeRotation(), GetParam().freeze);

    StepFixed(world, 100);
    const float turned = engine::Quat::Angle(box->transform().Rotation(), tilted);
    if (GetParam().freeze) {
        EXPECT_LT(turned, 0.01f);
        EXPECT_LT(box->transform().Position().y, 1.0f);  // it fell all the same
    } else {
        EXPECT_GT(turned, 10.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrozenRotation,
                         ::testing::Values(RotationCase{"Frozen", true}, RotationCase{"Free", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, AFrozenPositionAxisDoesNotMove) {
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    ball->SetUseGravity(false);
    ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    ball->AddForce(Vector3(4, 2, 0), ForceMode::VelocityChange);
    StepFixed(world, 10);
    EXPECT_EQ(ball->transform().Position().x, 0.0f);
    EXPECT_NEAR(ball->transform().Position().y, 5.4f, 1e-4f);
}

TEST_F(Bodies, DragSlowsABodyDown) {
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    ball->SetUseGravity(false);
    ball->SetDrag(1.0f);
    ball->SetVelocity(Vector3(10, 0, 0));
    StepFixed(world, 50);
    // v / (1 + drag dt) per step.
    EXPECT_NEAR(ball->Velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.01f);
}

TEST_F(Bodies, ARestingBodyFallsAsleepAndWakesWhenPushed) {
    MakeGround();
    Rigidbody* ball = MakeBall(Vector3(0, 0.5f, 0));
    StepFixed(world, 5);
    EXPECT_FALSE(ball->IsSleeping());
    StepFixed(world, 100);
    EXPECT_TRUE(ball->IsSleeping());
    EXPECT_EQ(engine::PhysicsSystem::Current().AwakeBodyCount(), 0u);
    ball->AddForce(Vector3(0, 3, 0), ForceMode::VelocityChange);
    EXPECT_FALSE(ball->IsSleeping());
    StepFixed(world, 5);
    EXPECT_GT(ball->transform().Position().y, 0.6f);
}

TEST_F(Bodies, SwitchingKinematicOffLetsTheBodyFall) {
    Rigidbody* ball = MakeBall(Vector3(0, 5, 0));
    ball->SetIsKinematic(true);
    StepFixed(world, 10);
    EXPECT_EQ(ball->transform().Position().y, 5.0f);
    ball->SetIsKinematic(false);
    ball->AddForce(Vector3(0, 1000, 0));
    StepFixed(world, 1);
    // The force of one step plus gravity, as the thrown-out passenger is flung.
    EXPECT_NEAR(ball->Velocity().y, 1000 * 0.02f - 9.81f * 0.02f, 1e-3f);
}

// Passengers flip between kinematic and dynamic all the time (boarding, stepping off, thrown out):
// the body keeps its place in the world, lands on what was under it while it was kinematic, and
// a zone it sits in sees it stay rather than leave and come back.
TEST_F(Bodies, SwitchingKinematicBackAndForthLandsOnTheGroundAndKeepsContacts) {
    std::vector<std::string> log;
    MakeGround();
    GameObject* zone = MakeBox("Zone", Vector3(0, 0.5f, 0), Vector3(2), true);
    auto* recorder = zone->AddComponent<physicstest::ContactRecorder>();
    recorder->log = &log;
    Rigidbody* ball = MakeBall(Vector3(0, 3, 0));
    ball->SetIsKinematic(true);
    StepFixed(world, 5);
    EXPECT_EQ(ball->transform().Position().y, 3.0f);

    ball->SetIsKinematic(false);
    StepFixed(world, 90);
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.03f);

    ball->SetIsKinematic(true);
    ball->SetFreezeRotation(true);
    StepFixed(world, 5);
    ball->SetIsKinematic(false);
    ball->SetFreezeRotation(false);
    StepFixed(world, 30);
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.03f);
    EXPECT_EQ(physicstest::CountOf(log, "Zone enter Ball"), 1);
    EXPECT_EQ(physicstest::CountOf(log, "Zone exit Ball"), 0);
    recorder->log = nullptr;

    // Made kinematic where it stands on the ground, then let go: it stays standing.
    Rigidbody* standing = MakeBall(Vector3(4, 0.5f, 0));
    standing->SetIsKinematic(true);
    StepFixed(world, 5);
    standing->SetIsKinematic(false);
    StepFixed(world, 30);
    EXPECT_NEAR(standing->transform().Position().y, 0.5f, 0.03f);
}

TEST_F(Bodies, ABodyMadeOfSeveralCollidersTurnsAboutTheirMiddle) {
    GameObject* dumbbell = GameObject::Create("Dumbbell");
    dumbbell->transform().SetPosition(Vector3(0, 5, 0));
    dumbbell->AddComponent<engine::SphereCollider>()->SetCenter(Vector3(-1, 0, 0));
    dumbbell->AddComponent<engine::SphereCollider>()->SetCenter(Vector3(1, 0, 0));
    Rigidbody* body = dumbbell->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->SetAngularVelocity(Vector3(0, engine::Mathf::PI, 0));
    StepFixed(world, 50);  // half a turn about the middle of the two balls
    EXPECT_NEAR(dumbbell->transform().Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(dumbbell->transform().Position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(std::abs(dumbbell->transform().Right().x), 1.0f, 1e-3f);
}

TEST_F(Bodies, ABodyCarriedByItsParentKeepsSleepingUntilAScriptMovesIt) {
    GameObject* bus = MakeBox("Bus", Vector3(0), Vector3(3, 0.2f, 5), false);
    GameObject* rider = MakeSphere("Rider", Vector3(0, 0.3f, 0), 0.2f, false);
    rider->transform().SetParent(&bus->transform());
    Rigidbody* body = rider->AddComponent<Rigidbody>();
    StepFixed(world, 100);
    ASSERT_TRUE(body->IsSleeping());
    const Vector3 seat = rider->transform().LocalPosition();

    bus->AddComponent<physicstest::Mover>()->velocity = Vector3(1, 0, 10);
    StepFixed(world, 50);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(rider->transform().LocalPosition(), seat);
    EXPECT_NEAR(rider->transform().Position().z, 10.0f, 1e-3f);
    // Still where its transform says, for queries as well.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(1, 0.3f, 5), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Rider");

    rider->transform().SetLocalPosition(seat + Vector3(0, 1, 0));
    StepFixed(world, 5);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_LT(rider->transform().LocalPosition().y, seat.y + 1.0f);  // falling back to the floor
}

// Passengers aboard: small loose bodies under the bus, walled in by static volumes of the bus
// itself, while the bus is driven forward by script.
TEST_F(Bodies, PassengersAboardStayInsideTheBusWhileItDrives) {
    GameObject* bus = GameObject::Create("Bus");
    const Vector3 inside(2.6f, 2.0f, 5.0f);
    const float wall = 0.2f;
    struct Wall {
        Vector3 centre;
        Vector3 size;
    };
    const Wall walls[] = {
        {{0, -wall / 2, 0}, {inside.x + 2 * wall, wall, inside.z + 2 * wall}},
        {{-(inside.x + wall) / 2, inside.y / 2, 0}, {wall, inside.y, inside.z}},
        {{(inside.x + wall) / 2, inside.y / 2, 0}, {wall, inside.y, inside.z}},
        {{0, inside.y / 2, -(inside.z + wall) / 2}, {inside.x, inside.y, wall}},
        {{0, inside.y / 2, (inside.z + wall) / 2}, {inside.x, inside.y, wall}},
        {{0, inside.y + wall / 2, 0}, {inside.x + 2 * wall, wall, inside.z + 2 * wall}},
    };
    for (const Wall& w : walls) {
        auto* box = bus->AddComponent<engine::BoxCollider>();
        box->SetCenter(w.centre);
        box->SetSize(w.size);
    }
    std::vector<GameObject*> passengers;
    for (int i = 0; i < 30; ++i) {
        GameObject* p = GameObject::Create("Passenger", &bus->transform());
        p->transform().SetLocalPosition(Vector3(engine::Random::Range(-1.0f, 1.0f),
                                                engine::Random::Range(0.3f, 1.6f),
                                                engine::Random::Range(-2.0f, 2.0f)));
        auto* capsule = p->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.2f);
        capsule->SetHeight(0.6f);
        p->AddComponent<Rigidbody>();
        passengers.push_back(p);
    }
    bus->AddComponent<physicstest::Mover>()->velocity = Vector3(0, 0, 12);

    StepFixed(world, 200);
    EXPECT_NEAR(bus->transform().Position().z, 12.0f * 4.0f, 0.05f);
    for (const GameObject* p : passengers) {
        const Vector3 local = p->transform().LocalPosition();
        EXPECT_LE(std::abs(local.x), inside.x / 2) << local.x;
        EXPECT_LE(std::abs(local.z), inside.z / 2) << local.z;
        EXPECT_GE(local.y, 0.0f);
        EXPECT_LE(local.y, inside.y);
    }
}

// Keeps its body moving up and down at `speed`, as a passenger jostled in a packed load moves.
class Jiggle : public engine::Component {
public:
    float speed = 0.8f;

protected:
    void FixedUpdate() override {
        m_Up = !m_Up;
        gameObject().GetComponent<Rigidbody>()->SetVelocity(Vector3(0, m_Up ? speed : -speed, 0));
    }

private:
    bool m_Up = false;
};

Rigidbody* MakeCrate(const std::string& name, const Vector3& position) {
    Rigidbody* body = MakeBox(name, position, Vector3(1), false)->AddComponent<Rigidbody>();
    body->SetFreezeRotation(true);
    return body;
}

// A body that has come to rest beside one that keeps moving sleeps on its own; with the library's
// own rule only the whole touching group can sleep, so it stays awake.
TEST(SoloSleepSetting, ARestingBodyTouchingAMovingOneSleepsOnItsOwnOnlyWithIt) {
    for (const bool solo : {true, false}) {
        engine::World world;
        engine::PhysicsSettings settings = engine::PhysicsSystem::Current().Settings();
        settings.soloSleep = solo;
        engine::PhysicsSystem::Current().SetSettings(settings);
        MakeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), false);
        Rigidbody* resting = MakeCrate("Resting", Vector3(0, 0.5f, 0));
        Rigidbody* jostled = MakeCrate("Jostled", Vector3(1.0f, 0.5f, 0));
        jostled->SetUseGravity(false);
        jostled->gameObject().AddComponent<Jiggle>();
        StepFixed(world, 60);
        EXPECT_FALSE(jostled->IsSleeping());
        EXPECT_EQ(resting->IsSleeping(), solo) << (solo ? "solo sleep" : "group sleep");
    }
}

class SoloSleep : public Bodies {
protected:
    // Two crates, one on the other, both resting.
    void MakeStack() {
        MakeGround();
        bottom = MakeCrate("Bottom", Vector3(0, 0.5f, 0));
        top = MakeCrate("Top", Vector3(0, 1.5f, 0));
        StepFixed(world, 60);
        ASSERT_TRUE(bottom->IsSleeping());
        ASSERT_TRUE(top->IsSleeping());
    }
    Rigidbody* bottom = nullptr;
    Rigidbody* top = nullptr;
};

TEST_F(SoloSleep, ARestingBodyIsKnockedAwayByAFastOne) {
    MakeGround();
    Rigidbody* resting = MakeCrate("Resting", Vector3(0, 0.5f, 0));
    StepFixed(world, 60);
    ASSERT_TRUE(resting->IsSleeping());
    Rigidbody* thrown = MakeCrate("Thrown", Vector3(-3, 0.5f, 0));
    thrown->SetVelocity(Vector3(8, 0, 0));
    StepFixed(world, 40);
    EXPECT_GT(resting->transform().Position().x, 0.3f);
}

// What rests on a body must not hang in the air when that body is moved away or taken out.
TEST_F(SoloSleep, WhatRestsOnABodyMovedAwayFalls) {
    MakeStack();
    bottom->transform().SetPosition(Vector3(3, 0.5f, 0));
    StepFixed(world, 60);
    EXPECT_NEAR(top->transform().Position().y, 0.5f, 0.05f);
}

TEST_F(SoloSleep, WhatRestsOnABodyTakenOutFalls) {
    MakeStack();
    bottom->gameObject().SetActive(false);
    StepFixed(world, 60);
    EXPECT_NEAR(top->transform().Position().y, 0.5f, 0.05f);
}

// Taking one body out wakes what stood on it, and what stood on that, but nothing beside it or
// elsewhere: a packed load does not wake whole each time someone steps off.
TEST_F(SoloSleep, TakingABodyOutWakesTheColumnAboveItAndNothingElse) {
    MakeGround();
    Rigidbody* bottom = MakeCrate("Bottom", Vector3(0, 0.5f, 0));
    Rigidbody* middle = MakeCrate("Middle", Vector3(0, 1.5f, 0));
    Rigidbody* top = MakeCrate("Top", Vector3(0, 2.5f, 0));
    Rigidbody* beside = MakeCrate("Beside", Vector3(1.0f, 0.5f, 0));
    Rigidbody* elsewhere = MakeCrate("Elsewhere", Vector3(6, 0.5f, 0));
    Rigidbody* onElsewhere = MakeCrate("OnElsewhere", Vector3(6, 1.5f, 0));
    StepFixed(world, 60);
    for (const Rigidbody* body : {bottom, middle, top, beside, elsewhere, onElsewhere})
        ASSERT_TRUE(body->IsSleeping()) << body->gameObject().Name();

    bottom->gameObject().SetActive(false);
    StepFixed(world, 1);
    EXPECT_FALSE(middle->IsSleeping());
    EXPECT_FALSE(top->IsSleeping());
    EXPECT_TRUE(beside->IsSleeping());
    EXPECT_TRUE(elsewhere->IsSleeping());
    EXPECT_TRUE(onElsewhere->IsSleeping());

    StepFixed(world, 90);
    EXPECT_NEAR(middle->transform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(top->transform().Position().y, 1.5f, 0.05f);
    EXPECT_NEAR(onElsewhere->transform().Position().y, 1.5f, 0.02f);
}

TEST_F(SoloSleep, AWallGrowingIntoARestingBodyPushesIt) {
    MakeGround();
    GameObject* wall = MakeBox("Wall", Vector3(1.1f, 1, 0), Vector3(0.2f, 2, 2), false);
    Rigidbody* resting = MakeCrate("Resting", Vector3(0.5f, 0.5f, 0));
    StepFixed(world, 60);
    ASSERT_TRUE(resting->IsSleeping());
    wall->transform().SetLocalScale(Vector3(4, 1, 1));  // now reaches from x = 0.7 to 1.5
    StepFixed(world, 30);
    EXPECT_LT(resting->transform().Position().x + 0.5f, 0.75f);
}

}  // namespace

// Volumes whose scale animates (a passenger growing in, a bus's walls under a tweened scale node)
// take their new size every step without being made afresh: contacts carry on, no end and begin.
TEST(GrowingVolumes, ABallGrowingOnTheFloorRestsAtItsNewSizeAndAWallGrowingKeepsItsContact) {
    std::vector<std::string> log;  // outlives the world, whose teardown ends contacts
    engine::World world;
    MakeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), false);
    Rigidbody* ball = MakeSphere("Ball", Vector3(0, 0.1f, 0), 0.5f, false)->AddComponent<Rigidbody>();
    ball->transform().SetLocalScale(Vector3(0.2f));
    StepFixed(world, 30);
    EXPECT_NEAR(ball->transform().Position().y, 0.1f, 0.03f);
    for (int i = 1; i <= 20; ++i) {
        ball->transform().SetLocalScale(Vector3(0.2f + 0.04f * static_cast<float>(i)));
        StepFixed(world, 1);
    }
    StepFixed(world, 60);
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.03f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(-3, 0.5f, 0), Vector3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    // A trigger zone growing under a parent over a body inside it.
    GameObject* parent = GameObject::Create("Scale");
    parent->transform().SetPosition(Vector3(10, 0.5f, 0));
    GameObject* zone = MakeBox("Zone", Vector3(10, 0.5f, 0), Vector3(1), true);
    zone->transform().SetParent(&parent->transform(), true);
    Rigidbody* inside = MakeSphere("Inside", Vector3(10, 0.5f, 0), 0.2f, false)->AddComponent<Rigidbody>();
    inside->SetIsKinematic(true);
    auto* recorder = zone->AddComponent<physicstest::ContactRecorder>();
    recorder->log = &log;
    StepFixed(world, 2);
    for (int i = 1; i <= 15; ++i) {
        parent->transform().SetLocalScale(Vector3(1.0f + 0.02f * static_cast<float>(i)));
        StepFixed(world, 1);
    }
    int enters = 0, exits = 0;
    for (const std::string& line : log) {
        enters += line.rfind("Zone enter Inside", 0) == 0 ? 1 : 0;
        exits += line.rfind("Zone exit Inside", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    // The zone is 1.3 across now: its top is at 0.5 + 0.65.
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(10, 3, 0), Vector3(0, -1, 0), 10.0f, ~0, hit,
                                         engine::QueryTriggerInteraction::Collide));
    EXPECT_EQ(&hit.collider->gameObject(), zone);
    EXPECT_NEAR(hit.distance, 3.0f - 1.15f, 1e-3f);
}
