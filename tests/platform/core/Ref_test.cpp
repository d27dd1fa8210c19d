/*
 * Pins down what a Ref reads before, during and after the end of its target. Refs are taken to
 * objects, components and transforms, the target is destroyed at once or at the end of the frame,
 * and the refs are then read, compared and cast. Two properties carry the tests: a ref empties as
 * soon as Destroy is called, and it remembers an identity that no later user of the same slot can
 * match, even in another world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;

// The cast keeps the low 32 bits of the 64-bit id, so ids that differ only in the upper half share
// a slot: 0x100000005 and 0x200000005 both give 5.
std::uint32_t SlotOf(const engine::Object& object) {
    return static_cast<std::uint32_t>(object.InstanceId());
}

// The members are initialised in the order they are declared, after the CoreTest base, so parent
// has to stay above child and both above the recorders.
class Refs : public CoreTest {
protected:
    // Parent "P" (with a Recorder) holding child "C" (with a Recorder).
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    Recorder* parentRecorder = parent->AddComponent<Recorder>();
    Recorder* childRecorder = child->AddComponent<Recorder>();
};

TEST_F(Refs, DestroyingAnObjectEmptiesRefsToItItsChildrenAndTheirComponents) {
    const Ref<GameObject> toParent = parent;
    const Ref<GameObject> toChild = child;
    const Ref<Recorder> toParentRecorder = parentRecorder;
    const Ref<Recorder> toChildRecorder = childRecorder;
    const Ref<engine::Transform> toChildTransform = &child->transform();
    const Ref<GameObject> other = GameObject::Create("Other");

    engine::Destroy(parent);
    // The same checks run twice: first with the destroy merely requested, then after one Step has
    // carried it out. The refs must not wait for the frame to end.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "right after Destroy" : "after the frame ended");
        EXPECT_EQ(toParent.Get(), nullptr);
        EXPECT_EQ(toChild.Get(), nullptr);
        EXPECT_EQ(toParentRecorder.Get(), nullptr);
        EXPECT_EQ(toChildRecorder.Get(), nullptr);
        EXPECT_EQ(toChildTransform.Get(), nullptr);
        EXPECT_FALSE(toParent);
        EXPECT_NE(other.Get(), nullptr) << "unrelated objects are untouched";
        world.Step();
    }
}

TEST_F(Refs, DestroyingAComponentEmptiesOnlyRefsToIt) {
    const Ref<Recorder> toRecorder = childRecorder;
    const Ref<GameObject> toChild = child;
    engine::Destroy(childRecorder);
    EXPECT_FALSE(toRecorder);
    EXPECT_TRUE(toChild);
    world.Step();
    EXPECT_FALSE(toRecorder);
    EXPECT_EQ(toChild.Get(), child);
}

TEST_F(Refs, AReusedSlotDoesNotBringAnOldRefBack) {
    const Ref<GameObject> old = child;
    const std::uint32_t slot = SlotOf(*child);
    const std::uint64_t oldId = child->InstanceId();
    // Slot and id are copied out before this call, because child must not be read after it.
    engine::DestroyImmediate(child);

    // Make objects until one lands in the freed slot.
    GameObject* reuser = nullptr;
    // The limit ends the search if the slot never comes back, and the assertion after the loop
    // then reports it.
    for (int i = 0; i < 64 && reuser == nullptr; ++i) {
        GameObject* candidate = GameObject::Create("New");
        if (SlotOf(*candidate) == slot) reuser = candidate;
        // Components have instance ids as well, so the freed slot may go to a component of the new
        // object instead of the object itself.
        for (const auto& c : candidate->Components())
            if (SlotOf(*c) == slot) reuser = candidate;
    }
    ASSERT_NE(reuser, nullptr) << "the freed slot was never reused";
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_FALSE(old);
    EXPECT_NE(reuser->InstanceId(), oldId);
    const Ref<GameObject> fresh = reuser;
    EXPECT_EQ(fresh.Get(), reuser);
    EXPECT_FALSE(old == fresh);
}

TEST_F(Refs, ARefToAnAlreadyDestroyedObjectIsEmpty) {
    engine::Destroy(child);
    // The pointer can still be used here, since the destroy is only queued, yet a ref made from it
    // starts out empty and equals a default one.
    const Ref<GameObject> late = child;
    EXPECT_FALSE(late);
    EXPECT_TRUE(late == Ref<GameObject>());
}

TEST_F(Refs, IdentityOutlivesTheTarget) {
    const Ref<GameObject> a = child;
    const Ref<GameObject> b = child;
    const Ref<GameObject> c = parent;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a == child);
    engine::DestroyImmediate(child);
    EXPECT_TRUE(a == b) << "two refs to the same gone object still name the same thing";
    // A ref whose target is gone equals null as well as its twin.
    EXPECT_TRUE(a == static_cast<GameObject*>(nullptr));
}

TEST_F(Refs, UpcastAndCheckedDowncast) {
    const Ref<Recorder> typed = childRecorder;
    const Ref<Component> base = typed;
    EXPECT_EQ(base.Get(), childRecorder);
    EXPECT_EQ(base.As<Recorder>().Get(), childRecorder);
    // A downcast to the wrong type gives an empty ref, not an error.
    EXPECT_EQ(base.As<Hook>().Get(), nullptr);
    engine::Destroy(childRecorder);
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_EQ(base.As<Recorder>().Get(), nullptr);
}

TEST(RefsAcrossWorlds, RefsReadEmptyOnceTheWorldIsGone) {
    // Both refs are declared outside the block so that they outlive the world their targets lived
    // in.
    Ref<GameObject> object;
    Ref<Recorder> component;
    {
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        object = GameObject::Create("Doomed");
        component = object->AddComponent<Recorder>();
        world.Step();
    }
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    CoreEnvironment environment;
    engine::World next(CoreEnvironment::Config());
    std::vector<GameObject*> made;
    // If refs compared only slot numbers, a new object landing in Doomed's old slot would make the
    // ref read as alive again.
    for (int i = 0; i < 16; ++i) made.push_back(GameObject::Create("Next"));
    EXPECT_FALSE(object) << "slots reused by the next world stay apart";
}

}  // namespace
}  // namespace coretest
