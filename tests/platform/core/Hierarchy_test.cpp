/*
 * Checks how poses compose through parents, how reparenting, sibling order and path lookup behave,
 * and how component searches walk the tree. The tests share one parent that has an offset, a
 * quarter turn and a scale at once, so a step lost or taken in the wrong order shifts the expected
 * numbers. Each test builds objects around it, changes the tree and reads the result back. No
 * frame is stepped here, so whatever is checked must hold as soon as the changing call returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/SceneManager.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using ::testing::ElementsAre;

// Compares axis by axis, so a failure names the axis that is off. The tolerance takes up float
// rounding, such as the tiny remainder that the sine and cosine of 90 degrees leave where a zero
// is expected.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Same rotation (q and -q are the same one).
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so its
    // absolute value is 1 for both signs. A tolerance of 1e-5 lets through a difference of about
    // half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// Reads the names by child index, so the result shows sibling order as well as membership.
std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.ChildCount(); ++i) names.push_back(t.GetChild(i)->gameObject().Name());
    return names;
}

class Hierarchy : public CoreTest {
protected:
    // A parent at (10, 0, 0), turned 90 degrees about +Y, scaled 2.
    Hierarchy() {
        parent->transform().SetLocalPosition({10, 0, 0});
        parent->transform().SetLocalEulerAngles({0, 90, 0});
        parent->transform().SetLocalScale({2, 2, 2});
    }
    // Initialized before the constructor body runs, so the setters there already have an object to
    // work on. It is a root of the active scene, which the sibling test counts on.
    GameObject* parent = GameObject::Create("Parent");
};

TEST_F(Hierarchy, ChildWorldPoseComposesTheParentsPositionRotationAndScale) {
    GameObject* child = GameObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    child->transform().SetLocalEulerAngles({0, 90, 0});
    // +X turned 90 degrees about +Y is -Z; the parent's scale doubles the offset.
    ExpectNear(child->transform().Position(), {10, 0, -2});
    // Two turns about the same axis add up: the parent's 90 and the child's 90 degrees give 180,
    // which also turns forward from +Z to -Z.
    ExpectSameRotation(child->transform().Rotation(), engine::Quat::Euler(0, 180, 0));
    ExpectNear(child->transform().LossyScale(), {2, 2, 2});
    ExpectNear(child->transform().Forward(), {0, 0, -1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by 10
    // to (12, 0, 0). The next line undoes the same steps in reverse.
    ExpectNear(parent->transform().TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(Hierarchy, SettingTheWorldPositionOfAChildSolvesItsLocalPosition) {
    GameObject* child = GameObject::Create("Child", &parent->transform());
    // The offset from the parent is (0, 0, -4). Turning it back by 90 degrees gives (4, 0, 0), and
    // dividing by the scale of 2 gives the local (2, 0, 0).
    child->transform().SetPosition({10, 0, -4});
    ExpectNear(child->transform().LocalPosition(), {2, 0, 0});
    // A world rotation of identity under a parent turned by 90 degrees needs a local rotation that
    // cancels it, hence -90.
    child->transform().SetRotation(engine::Quat::Identity());
    ExpectSameRotation(child->transform().LocalRotation(), engine::Quat::Euler(0, -90, 0));
}

TEST_F(Hierarchy, MovingAParentMovesCachedDescendants) {
    GameObject* child = GameObject::Create("Child", &parent->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", &child->transform());
    grandchild->transform().SetLocalPosition({0, 1, 0});
    // The local height of 1 is doubled by the root parent's scale, while a turn about Y leaves it
    // pointing up: (10, 0, 0) plus (0, 2, 0).
    ExpectNear(grandchild->transform().Position(), {10, 2, 0});
    (void)child->transform().Position();  // the child is clean, its child too
    ExpectNear(grandchild->transform().InverseTransformPoint({10, 2, 0}), {0, 0, 0});

    // The grandchild is two levels below the change and its pose has already been read, so a stale
    // cached pose would still answer with x = 10. The inverse is asked first, before any call to
    // Position() could refresh the pose for it.
    parent->transform().SetLocalPosition({0, 0, 0});
    ExpectNear(grandchild->transform().InverseTransformPoint({0, 2, 0}), {0, 0, 0});
    ExpectNear(grandchild->transform().Position(), {0, 2, 0});
    // Now the change is in the middle of the chain. The local +Z step becomes +X under the turned
    // parent and doubles to 2, and the grandchild keeps its height of 2 on top of that.
    child->transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child->transform().Position(), {2, 0, 0});
    ExpectNear(grandchild->transform().Position(), {2, 2, 0});

    // Turning the parent turns the cached descendants too.
    ExpectSameRotation(grandchild->transform().Rotation(), engine::Quat::Euler(0, 90, 0));
    parent->transform().SetLocalEulerAngles({0, 0, 0});
    ExpectSameRotation(grandchild->transform().Rotation(), engine::Quat::Identity());
    // With the root parent's turn gone, only the child's 90 degrees about X remain, and they carry
    // +Y to +Z.
    child->transform().SetLocalEulerAngles({90, 0, 0});
    ExpectSameRotation(grandchild->transform().Rotation(), engine::Quat::Euler(90, 0, 0));
    ExpectNear(grandchild->transform().Up(), {0, 0, 1});
}

// One pass of the reparenting test; the name goes into the failure trace to tell the two modes
// apart.
struct ReparentCase {
    const char* name;
    bool worldPositionStays;
};

TEST_F(Hierarchy, SetParentKeepsEitherTheWorldOrTheLocalPose) {
    const ReparentCase cases[] = {{"world pose stays", true}, {"local pose stays", false}};
    for (const ReparentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass and destroyed at its end, so the second mode starts from the same
        // untouched pose.
        GameObject* object = GameObject::Create("Moved");
        object->transform().SetLocalPosition({1, 2, 3});
        object->transform().SetLocalEulerAngles({0, 30, 0});
        object->transform().SetLocalScale({4, 4, 4});
        const Vector3 worldBefore = object->transform().Position();
        const Quaternion rotationBefore = object->transform().Rotation();

        object->transform().SetParent(&parent->transform(), c.worldPositionStays);
        EXPECT_EQ(object->transform().Parent(), &parent->transform());
        if (c.worldPositionStays) {
            ExpectNear(object->transform().Position(), worldBefore);
            ExpectSameRotation(object->transform().Rotation(), rotationBefore);
            ExpectNear(object->transform().LossyScale(), {4, 4, 4});
            // Keeping a world scale of 4 under a parent scaled by 2 leaves a local scale of 4 / 2
            // = 2.
            ExpectNear(object->transform().LocalScale(), {2, 2, 2});
        } else {
            ExpectNear(object->transform().LocalPosition(), {1, 2, 3});
            ExpectNear(object->transform().LocalScale(), {4, 4, 4});
            // With the local pose kept, the object jumps in the world: (1, 2, 3) is scaled to (2,
            // 4, 6), turned to (6, 4, -2) and moved to (16, 4, -2).
            ExpectNear(object->transform().Position(), parent->transform().TransformPoint({1, 2, 3}));
        }

        // A null parent makes the object a root again, and it stays in the scene it was in.
        object->transform().SetParent(nullptr, c.worldPositionStays);
        EXPECT_EQ(object->transform().Parent(), nullptr);
        EXPECT_EQ(object->GetScene(), parent->GetScene());
        if (c.worldPositionStays) ExpectNear(object->transform().Position(), worldBefore);
        engine::DestroyImmediate(object);
    }
}

// Both a descendant and the transform itself are refused as the new parent, since either would
// make a walk up the parents endless. The refusal must leave the existing link as it was.
TEST_F(Hierarchy, SetParentRefusesACycle) {
    GameObject* child = GameObject::Create("Child", &parent->transform());
    EXPECT_THROW(parent->transform().SetParent(&child->transform()), engine::InvalidOperation);
    EXPECT_THROW(parent->transform().SetParent(&parent->transform()), engine::InvalidOperation);
    EXPECT_EQ(child->transform().Parent(), &parent->transform());
}

TEST_F(Hierarchy, ReparentingIntoAnInactiveParentDisablesAndBackEnables) {
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->SetActive(false);
    GameObject* item = GameObject::Create("Item");
    item->AddComponent<Recorder>();
    item->transform().SetParent(&shelf->transform());
    EXPECT_FALSE(item->ActiveInHierarchy());
    item->transform().SetParent(nullptr);
    EXPECT_TRUE(item->ActiveInHierarchy());
    // Awake and OnEnable come from AddComponent, while the object is still an active root. The two
    // SetParent calls add one OnDisable and one OnEnable, with no second Awake.
    EXPECT_THAT(Events(), ElementsAre("Item.Awake", "Item.OnEnable", "Item.OnDisable", "Item.OnEnable"));
}

TEST_F(Hierarchy, FindFollowsAPathOfNames) {
    GameObject* body = GameObject::Create("Body", &parent->transform());
    GameObject* scale = GameObject::Create("Scale", &body->transform());
    // A direct child called Scale makes sure that "Body/Scale" is resolved level by level and not
    // by the first matching name.
    GameObject::Create("Scale", &parent->transform());  // same name elsewhere

    struct FindCase {
        const char* path;
        Transform* expected;
    };
    const FindCase cases[] = {
        {"Body", &body->transform()},
        {"Body/Scale", &scale->transform()},
        {"Body/Nope", nullptr},
        {"Nope/Scale", nullptr},
        {"", nullptr},
        {"Scale/Body", nullptr},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(parent->transform().Find(c.path), c.expected);
    }

    // Destroy only marks the object here, as no frame has run, yet the lookup must already pass
    // over it.
    engine::Destroy(scale);
    EXPECT_EQ(parent->transform().Find("Body/Scale"), nullptr) << "a destroyed object is not found";
}

TEST_F(Hierarchy, SiblingOrderIsKeptAndCanBeChanged) {
    for (const char* name : {"A", "B", "C", "D"}) GameObject::Create(name, &parent->transform());
    Transform& t = parent->transform();
    EXPECT_THAT(ChildNames(t), ElementsAre("A", "B", "C", "D"));
    EXPECT_EQ(t.Find("C")->GetSiblingIndex(), 2);

    t.Find("D")->SetAsFirstSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("D", "A", "B", "C"));
    t.Find("D")->SetAsLastSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("A", "B", "C", "D"));
    // The index is the place after the move: A is taken out, leaving B, C, D, and goes back in at
    // 2.
    t.Find("A")->SetSiblingIndex(2);
    EXPECT_THAT(ChildNames(t), ElementsAre("B", "C", "A", "D"));
    // An index past the end is cut down to the last place instead of being refused, unlike
    // GetChild below, which throws for 4 when the valid indices are 0 to 3.
    t.Find("B")->SetSiblingIndex(99);
    EXPECT_THAT(ChildNames(t), ElementsAre("C", "A", "D", "B"));
    EXPECT_THROW(t.GetChild(4), engine::ArgumentError);

    GameObject* root2 = GameObject::Create("Root2");
    // The fixture's parent is root 0, so the new root comes in at 1.
    EXPECT_EQ(root2->transform().GetSiblingIndex(), 1) << "roots are ordered in their scene too";
    root2->transform().SetAsFirstSibling();
    std::vector<GameObject*> roots;
    engine::SceneManager::GetActiveScene().GetRootGameObjects(roots);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], root2);
}

TEST_F(Hierarchy, RootAndIsChildOf) {
    GameObject* child = GameObject::Create("Child", &parent->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", &child->transform());
    EXPECT_EQ(&grandchild->transform().Root(), &parent->transform());
    EXPECT_TRUE(grandchild->transform().IsChildOf(parent->transform()));
    // A transform counts as a child of itself, so callers that need a strict descendant must rule
    // out equality themselves.
    EXPECT_TRUE(grandchild->transform().IsChildOf(grandchild->transform()));
    EXPECT_FALSE(parent->transform().IsChildOf(child->transform()));
}

// Carries no data and no handlers; the tests tell the instances apart by pointer.
class Marker : public engine::Component {};

TEST_F(Hierarchy, ComponentLookupsWalkDepthFirstAndSkipInactiveUnlessAsked) {
    GameObject* a = GameObject::Create("A", &parent->transform());
    GameObject* a1 = GameObject::Create("A1", &a->transform());
    GameObject* b = GameObject::Create("B", &parent->transform());
    Marker* onA1 = a1->AddComponent<Marker>();
    Marker* onB = b->AddComponent<Marker>();
    Marker* onParent = parent->AddComponent<Marker>();

    EXPECT_EQ(parent->GetComponentInChildren<Marker>(), onParent) << "the object itself first";
    EXPECT_EQ(a->GetComponentInChildren<Marker>(), onA1);
    std::vector<Marker*> all;
    // Depth first puts A1 ahead of B although B is nearer to the parent. The same vector is passed
    // again below and must hold only the new results, so the call replaces its contents.
    parent->GetComponentsInChildren(all);
    EXPECT_THAT(all, ElementsAre(onParent, onA1, onB));

    // A1 stays active itself but is inactive in the hierarchy through A, and that is enough for
    // the default searches to leave its marker out.
    a->SetActive(false);
    parent->GetComponentsInChildren(all);
    EXPECT_THAT(all, ElementsAre(onParent, onB));
    parent->GetComponentsInChildren(all, true);
    EXPECT_THAT(all, ElementsAre(onParent, onA1, onB));

    // A1 is itself inactive now, so the upward search skips its own marker and goes on to the
    // parent's.
    EXPECT_EQ(a1->GetComponentInParent<Marker>(), onParent) << "inactive ones are passed over";
    EXPECT_EQ(a1->GetComponentInParent<Marker>(true), onA1);
    EXPECT_EQ(engine::FindObjectOfType<Marker>(), onParent);
    std::vector<Marker*> found;
    engine::FindObjectsOfType(found);
    EXPECT_THAT(found, ElementsAre(onParent, onB));
}

}  // namespace
}  // namespace coretest
