#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;
using physicstest::MakeBox;
using physicstest::MakeSphere;

namespace {

constexpr float kTolerance = 1e-3f;

std::vector<std::string> NamesOf(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (const Collider* c : colliders) names.push_back(c->gameObject().Name());
    return names;
}

class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        near = MakeBox("Near", Vector3(0, 0, 5), Vector3(1), false);
        far = MakeSphere("Far", Vector3(0, 0, 10), 0.5f, false);
        far->SetLayer(8);
    }

    engine::World world;
    GameObject* near = nullptr;
    GameObject* far = nullptr;
};

TEST_F(Queries, RaycastHitsTheNearestVolumeWithItsDistancePointAndNormal) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 2), hit));
    EXPECT_EQ(hit.collider, near->GetComponent<engine::BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
    EXPECT_NEAR(hit.point.z, 4.5f, kTolerance);
    EXPECT_NEAR(hit.normal.z, -1.0f, kTolerance);
}

struct MaskCase {
    const char* name;
    int layerMask;
    float maxDistance;
    const char* expected;  // null: no hit
    float distance;
};

class RaycastMasks : public Queries, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RaycastMasks, RespectTheLayerMaskAndTheDistance) {
    const MaskCase& c = GetParam();
    RaycastHit hit;
    const bool found = Physics::Raycast(Vector3(0), Vector3(0, 0, 1), c.maxDistance, c.layerMask, hit);
    if (c.expected == nullptr) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->gameObject().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastMasks,
    ::testing::Values(MaskCase{"Everything", Physics::AllLayers, engine::Mathf::Infinity, "Near", 4.5f},
                      MaskCase{"OnlyLayer8", 1 << 8, engine::Mathf::Infinity, "Far", 9.5f},
                      MaskCase{"Nothing", 0, engine::Mathf::Infinity, nullptr, 0},
                      MaskCase{"OtherLayers", ~((1 << 0) | (1 << 8)), engine::Mathf::Infinity, nullptr, 0},
                      MaskCase{"TooShort", Physics::AllLayers, 4.4f, nullptr, 0},
                      MaskCase{"JustLongEnough", Physics::AllLayers, 4.6f, "Near", 4.5f},
                      MaskCase{"ZeroLength", Physics::AllLayers, 0.0f, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, TheDefaultMaskSkipsTheIgnoreRaycastLayer) {
    near->SetLayer(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
}

TEST_F(Queries, TriggersAreHitUnlessTheQueryIgnoresThem) {
    near->GetComponent<engine::BoxCollider>()->SetTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(Vector3(0), Vector3(0, 0, 1), engine::Mathf::Infinity, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Near");
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), engine::Mathf::Infinity, Physics::AllLayers,
                                 hit, engine::QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
}

TEST_F(Queries, RaycastAllListsEveryVolumeNearestFirst) {
    const std::vector<RaycastHit> hits = Physics::RaycastAll(Vector3(0, 0, 20), Vector3(0, 0, -1));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->gameObject().Name(), "Far");
    EXPECT_NEAR(hits[0].distance, 9.5f, kTolerance);
    EXPECT_EQ(hits[1].collider->gameObject().Name(), "Near");
    EXPECT_NEAR(hits[1].distance, 14.5f, kTolerance);
}

TEST_F(Queries, AVolumeMovedThisFrameIsFoundWhereItIsNow) {
    near->transform().SetPosition(Vector3(3, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
    ASSERT_TRUE(Physics::Raycast(Vector3(3, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Near");
}

TEST_F(Queries, DestroyedAndDisabledVolumesAreNeverReported) {
    engine::Destroy(near);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
    far->GetComponent<engine::SphereCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
}

TEST_F(Queries, ARayStartingInsideAVolumeDoesNotHitIt) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 5), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
}

TEST_F(Queries, ABodyOfSeveralCollidersReportsTheColliderHit) {
    GameObject* body = GameObject::Create("Body");
    body->transform().SetPosition(Vector3(10, 0, 0));
    auto* low = body->AddComponent<engine::BoxCollider>();
    low->SetCenter(Vector3(0, -1, 0));
    auto* high = body->AddComponent<engine::SphereCollider>();
    high->SetCenter(Vector3(0, 1, 0));
    body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(10, 1, -5), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, high);
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
    ASSERT_TRUE(Physics::Raycast(Vector3(10, -1, -5), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, low);
}

TEST_F(Queries, OverlapSphereFindsVolumesTouchingTheBallInCreationOrder) {
    GameObject* trigger = MakeBox("Zone", Vector3(0, 0, 6.2f), Vector3(1), true);
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 6), 0.6f, Physics::AllLayers, found), 2);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Near", "Zone"}));

    Physics::OverlapSphere(Vector3(0, 0, 6), 0.6f, Physics::AllLayers, found,
                           engine::QueryTriggerInteraction::Ignore);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Near"}));

    Physics::OverlapSphere(Vector3(0, 0, 7.5f), 2.1f, 1 << 8, found);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Far"}));

    Physics::OverlapSphere(Vector3(0, 0, 7.5f), 0.5f, Physics::AllLayers, found);
    EXPECT_TRUE(found.empty());
    (void)trigger;
}

TEST_F(Queries, OverlapSphereOfNoSizeFindsTheVolumeAroundThePoint) {
    std::vector<Collider*> found;
    Physics::OverlapSphere(Vector3(0.2f, 0.2f, 5.2f), 0.0f, Physics::AllLayers, found);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Near"}));
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0), -1.0f, Physics::AllLayers, found), 0);
}

// ---- rays in the plane ----

class Raycast2D : public ::testing::Test {
protected:
    engine::World world;
};

TEST_F(Raycast2D, HitsTheOutlineSeenAlongZWhateverItsDepth) {
    MakeBox("Deep", Vector3(5, 0, -40), Vector3(1), false);
    MakeSphere("Shallow", Vector3(0, 8, 3), 1.0f, false);
    engine::RaycastHit2D hit;
    ASSERT_TRUE(engine::Physics2D::Raycast(Vector2(0), Vector2(1, 0), engine::Mathf::Infinity,
                                           Physics::DefaultRaycastLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Deep");
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    EXPECT_NEAR(hit.point.x, 4.5f, 0.01f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.01f);

    hit = engine::Physics2D::Raycast(Vector2(0), Vector2(0, 2), 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().Name(), "Shallow");
    EXPECT_NEAR(hit.distance, 7.0f, 0.01f);
    EXPECT_NEAR(hit.fraction, 0.35f, 0.001f);

    EXPECT_FALSE(engine::Physics2D::Raycast(Vector2(0), Vector2(0, 1), 6.5f));
    EXPECT_FALSE(engine::Physics2D::Raycast(Vector2(0), Vector2(-1, 0)));
}

TEST_F(Raycast2D, StartingInsideHitsAtTheOriginAndDisabledVolumesAreNotSeen) {
    GameObject* panel = MakeBox("Rigid", Vector3(100, 50, 0), Vector3(200, 100, 1), false);
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(Vector2(10, 10), Vector2(1, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().Name(), "Rigid");
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, Vector2(10, 10));

    panel->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(engine::Physics2D::Raycast(Vector2(10, 10), Vector2(1, 1)));
}

TEST_F(Raycast2D, ADegenerateDirectionFindsNothing) {
    MakeBox("Box", Vector3(5, 0, 0), Vector3(1), false);
    EXPECT_FALSE(engine::Physics2D::Raycast(Vector2(0), Vector2(0)));
    EXPECT_FALSE(engine::Physics2D::Raycast(Vector2(0), Vector2(std::nanf(""), 0)));
}

}  // namespace
