#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using engine::Bounds;
using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::PhysicsSystem;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct BoundsCase {
    const char* name;
    std::function<Collider*(GameObject&)> make;
    Vector3 scale;
    Vector3 euler;
    Vector3 centre;
    Vector3 size;
};

class ColliderBounds : public ::testing::TestWithParam<BoundsCase> {
protected:
    engine::World world;
};

TEST_P(ColliderBounds, FollowTheTransformScaleAndRotation) {
    const BoundsCase& c = GetParam();
    GameObject* object = GameObject::Create("Volume");
    object->transform().SetPosition(Vector3(1, 2, 3));
    object->transform().SetLocalScale(c.scale);
    object->transform().SetEulerAngles(c.euler);
    const Bounds b = c.make(*object)->bounds();
    ExpectNear(b.center, c.centre);
    ExpectNear(b.size(), c.size);
}

const BoundsCase kBoundsCases[] = {
    BoundsCase{"Box",
               [](GameObject& o) -> Collider* {
                   auto* box = o.AddComponent<BoxCollider>();
                   box->SetSize(Vector3(1, 2, 3));
                   box->SetCenter(Vector3(0, 1, 0));
                   return box;
               },
               Vector3(2, 1, 1), Vector3(0), Vector3(1, 3, 3), Vector3(2, 2, 3)},
    BoundsCase{"BoxTurnedAboutY",
               [](GameObject& o) -> Collider* {
                   o.AddComponent<BoxCollider>()->SetSize(Vector3(1, 2, 3));
                   return o.GetComponent<BoxCollider>();
               },
               Vector3(1), Vector3(0, 90, 0), Vector3(1, 2, 3), Vector3(3, 2, 1)},
    BoundsCase{"SphereTakesTheLargestScale",
               [](GameObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); }, Vector3(1, 3, 1),
               Vector3(0), Vector3(1, 2, 3), Vector3(3)},
    BoundsCase{"CapsuleAlongX",
               [](GameObject& o) -> Collider* {
                   auto* capsule = o.AddComponent<CapsuleCollider>();
                   capsule->SetDirection(engine::CapsuleDirection::X);
                   capsule->SetHeight(4);
                   return capsule;
               },
               Vector3(1), Vector3(0), Vector3(1, 2, 3), Vector3(4, 1, 1)},
    BoundsCase{"CapsuleShorterThanItsDiameterIsABall",
               [](GameObject& o) -> Collider* {
                   auto* capsule = o.AddComponent<CapsuleCollider>();
                   capsule->SetHeight(0.5f);
                   return capsule;
               },
               Vector3(1), Vector3(0), Vector3(1, 2, 3), Vector3(1)}};

INSTANTIATE_TEST_SUITE_P(Shapes, ColliderBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Colliders : public ::testing::Test {
protected:
    engine::World world;
};

TEST_F(Colliders, ContentSetsTheirFieldsAndCopiesKeepThem) {
    const nlohmann::json node = {
        {"name", "Passenger"},
        {"layer", 7},
        {"components",
         {{{"type", "engine::BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 3, 4}}},
          {{"type", "engine::SphereCollider"}, {"radius", 0.25}},
          {{"type", "engine::CapsuleCollider"}, {"radius", 0.2}, {"height", 0.8}, {"direction", "Z"}},
          {{"type", "engine::Rigidbody"},
           {"mass", 2.5},
           {"drag", 0.5},
           {"angularDrag", 1},
           {"useGravity", false},
           {"isKinematic", true},
           {"constraints", "FreezeRotation"}}}}};
    GameObject* source = engine::Resources::TemplateFromJson(node, "Prefabs/Passenger");
    ASSERT_NE(source, nullptr);
    GameObject* copy = engine::Instantiate(*source);

    for (const GameObject* o : {source, copy}) {
        const auto* box = o->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsTrigger());
        EXPECT_EQ(box->Center(), Vector3(0, 1, 0));
        EXPECT_EQ(box->Size(), Vector3(2, 3, 4));
        EXPECT_FLOAT_EQ(o->GetComponent<SphereCollider>()->Radius(), 0.25f);
        const auto* capsule = o->GetComponent<CapsuleCollider>();
        EXPECT_FLOAT_EQ(capsule->Radius(), 0.2f);
        EXPECT_FLOAT_EQ(capsule->Height(), 0.8f);
        EXPECT_EQ(capsule->Direction(), engine::CapsuleDirection::Z);
        const auto* body = o->GetComponent<Rigidbody>();
        EXPECT_FLOAT_EQ(body->Mass(), 2.5f);
        EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
        EXPECT_FLOAT_EQ(body->AngularDrag(), 1.0f);
        EXPECT_FALSE(body->UseGravity());
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_TRUE(body->FreezeRotation());
    }
    // The template is not in any live scene: only the copy is in the world.
    PhysicsSystem& physics = PhysicsSystem::Current();
    EXPECT_FALSE(physics.IsSimulated(*source->GetComponent<BoxCollider>()));
    EXPECT_TRUE(physics.IsSimulated(*copy->GetComponent<BoxCollider>()));
    EXPECT_EQ(physics.ColliderCount(), 3u);
    EXPECT_EQ(physics.BodyCount(), 1u);
    EXPECT_GT(copy->GetComponent<BoxCollider>()->Serial(), source->GetComponent<BoxCollider>()->Serial());
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->AttachedRigidbody(), copy->GetComponent<Rigidbody>());
}

TEST_F(Colliders, BadContentIsAnErrorNamingTheFile) {
    engine::LogCapture capture;
    const nlohmann::json node = {{"name", "Broken"},
                                 {"components", {{{"type", "engine::SphereCollider"}, {"radius", "large"}}}}};
    EXPECT_EQ(engine::Resources::TemplateFromJson(node, "Prefabs/Broken"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Prefabs/Broken"));
}

struct PresenceCase {
    const char* name;
    std::function<void(GameObject&)> remove;
    std::function<void(GameObject&)> restore;
};

class ColliderPresence : public ::testing::TestWithParam<PresenceCase> {
protected:
    engine::World world;
};

TEST_P(ColliderPresence, AVolumeIsInTheWorldExactlyWhileEnabledOnAnActiveObject) {
    const PresenceCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    GameObject* object = physicstest::MakeBox("Box", Vector3(0, 0, 5), Vector3(1), false);
    object->transform().SetParent(&parent->transform());
    const auto hits = [] {
        engine::RaycastHit hit;
        return engine::Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit);
    };
    EXPECT_TRUE(hits());
    c.remove(*object);
    EXPECT_FALSE(hits());
    EXPECT_FALSE(PhysicsSystem::Current().IsSimulated(*object->GetComponent<BoxCollider>()));
    c.restore(*object);
    EXPECT_TRUE(hits());
    EXPECT_EQ(PhysicsSystem::Current().ColliderCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ColliderPresence,
    ::testing::Values(PresenceCase{"ComponentDisabled",
                                   [](GameObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); },
                                   [](GameObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(true); }},
                      PresenceCase{"ObjectDeactivated", [](GameObject& o) { o.SetActive(false); },
                                   [](GameObject& o) { o.SetActive(true); }},
                      PresenceCase{"ParentDeactivated", [](GameObject& o) { o.Parent()->SetActive(false); },
                                   [](GameObject& o) { o.Parent()->SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Colliders, ABodyAddedOrRemovedTakesTheSolidCollidersOfItsObject) {
    GameObject* crate = physicstest::MakeBox("Crate", Vector3(0, 5, 0), Vector3(1), false);
    auto* body = crate->AddComponent<Rigidbody>();
    physicstest::StepFixed(world, 10);
    EXPECT_LT(crate->transform().Position().y, 5.0f);
    const float fallen = crate->transform().Position().y;
    body->SetEnabled(false);
    physicstest::StepFixed(world, 10);
    EXPECT_EQ(crate->transform().Position().y, fallen);  // a static volume again
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(0, fallen, -5), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    engine::Destroy(body);
    physicstest::StepFixed(world, 2);
    EXPECT_EQ(PhysicsSystem::Current().BodyCount(), 0u);
    EXPECT_EQ(PhysicsSystem::Current().ColliderCount(), 1u);
}

TEST_F(Colliders, RescalingAnObjectRescalesItsVolume) {
    GameObject* object = physicstest::MakeBox("Box", Vector3(0, 0, 5), Vector3(1), false);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    object->transform().SetLocalScale(Vector3(1, 1, 3));
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST(PhysicsLifetime, ThePhysicsGoesWithItsWorldAndTheNextStartsAfresh) {
    {
        engine::World world;
        EXPECT_EQ(PhysicsSystem::Find(), nullptr);
        GameObject* box = physicstest::MakeBox("Box", Vector3(0), Vector3(1), false);
        ASSERT_NE(PhysicsSystem::Find(), nullptr);
        engine::Physics::IgnoreLayerCollision(3, 4);
        engine::Physics::SetGravity(Vector3(0, -1, 0));
        world.StepFrames(3);
        (void)box;
    }
    EXPECT_EQ(PhysicsSystem::Find(), nullptr);
    EXPECT_THROW(engine::Physics::SyncTransforms(), engine::InvalidOperation);
    engine::World world;
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_EQ(engine::Physics::Gravity(), Vector3(0, -9.81f, 0));
}

TEST(PhysicsLifetime, VolumesLeftAliveAtTeardownAreReleasedCleanly) {
    engine::World world;
    GameObject* a = physicstest::MakeBox("A", Vector3(0), Vector3(1), true);
    GameObject* b = physicstest::MakeSphere("B", Vector3(0.5f, 0, 0), 0.5f, false);
    b->AddComponent<Rigidbody>();
    engine::DontDestroyOnLoad(b);
    physicstest::StepFixed(world, 3);
    EXPECT_EQ(PhysicsSystem::Current().ActiveContactCount(), 1u);
    (void)a;
}

}  // namespace
