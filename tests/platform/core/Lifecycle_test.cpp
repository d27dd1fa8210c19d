/*
 * Checks when and in what order components get their handlers as objects are created, switched on
 * and off, and destroyed, and what happens when a handler throws. Recorder components write
 * "label.Handler" entries to a shared event list; a test acts, steps the world and compares the
 * list. Awake, OnEnable and OnDisable run inside the call that causes them, Start and the updates
 * inside a Step, and a plain Destroy leaves its handlers to the end of a frame. The tests often
 * clear the list after the setup, so the expected entries cover only the step being checked. Fixed
 * steps do not line up with frames: the first frame has none, the second and third have one each.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "platform/core/Fields.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "support/TestTypes.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Throws from the one handler its `phase` names.
class Thrower : public engine::Component {
public:
    // Filled from the JSON through the field registration below. It has to be set before Awake
    // runs, or the "Awake" case could not throw.
    std::string phase;

protected:
    void Awake() override { ThrowIf("Awake"); }
    void OnEnable() override { ThrowIf("OnEnable"); }
    void Start() override { ThrowIf("Start"); }
    void Update() override { ThrowIf("Update"); }
    void LateUpdate() override { ThrowIf("LateUpdate"); }
    void FixedUpdate() override { ThrowIf("FixedUpdate"); }

private:
    // Compares the text, so a phase that matches no handler name makes the component do nothing.
    void ThrowIf(const char* handler) const {
        if (phase == handler) throw std::runtime_error("boom");
    }
};

// The duplicate-singleton pattern: a second one removes its own object from its Awake.
class Solo : public Recorder {
public:
    // Static, so it outlives a test's world; the test that uses it clears it before and after.
    static inline Ref<Solo> instance;

protected:
    void Awake() override {
        // Recorded before the check, so the Awake of a duplicate shows up in the events too.
        Recorder::Awake();
        if (instance.Get() != nullptr && instance.Get() != this) {
            // Only marks the object: this Awake goes on to return normally, and the instance keeps
            // pointing at the first one.
            engine::Destroy(&gameObject());
            return;
        }
        instance = this;
    }
};

}  // namespace
}  // namespace coretest

// Gives the types the names that the JSON below uses and lists the fields it may fill. The macros
// stand at file scope, so the namespaces are closed above and opened again below.
CROWDBUS_REGISTER_COMPONENT(coretest::Thrower, CROWDBUS_FIELD(coretest::Thrower, phase))
CROWDBUS_REGISTER_COMPONENT(coretest::Solo, CROWDBUS_FIELD(coretest::Solo, label))
CROWDBUS_TEST_TYPES(coretest::Thrower, coretest::Solo)

namespace coretest {
namespace {

class Lifecycle : public CoreTest {};

TEST_F(Lifecycle, ActiveInstanceAwakesEnablesThenStartsBeforeItsFirstUpdate) {
    GameObject* prefab = Template(R"({"name": "Bus", "components": [
        {"type": "coretest::Recorder", "label": "A"}, {"type": "coretest::Recorder", "label": "B"}]})");
    ASSERT_NE(prefab, nullptr);
    EXPECT_THAT(Events(), IsEmpty()) << "a template never runs handlers";

    // Each component gets its Awake and OnEnable as a pair before the next component wakes, so A
    // is enabled before B has awoken.
    engine::Instantiate(*prefab);
    EXPECT_THAT(Events(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

    Events().clear();
    // Start runs for all components before the first Update of any, so an Update can rely on the
    // Start of its neighbours.
    world.Step();  // 1/60 s: not yet a whole fixed step
    EXPECT_THAT(Events(),
                ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));

    Events().clear();
    world.Step();  // 2/60 s: one fixed step is due
    EXPECT_THAT(Events(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                      "A.LateUpdate", "B.LateUpdate"));
    EXPECT_EQ(CountOf("A.Start"), 0) << "Start runs once";
}

TEST_F(Lifecycle, StartRunsBeforeTheFirstFixedUpdate) {
    // The third frame is chosen because it has a fixed step: there a new component could get
    // FixedUpdate before Start if the order were wrong.
    world.StepFrames(2);  // 1/30 s accumulated, one fixed step taken: the next frame takes another
    GameObject::Create("Late")->AddComponent<Recorder>();
    Events().clear();
    world.Step();
    EXPECT_THAT(Events(), ElementsAre("Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"));
}

TEST_F(Lifecycle, InactiveInstanceWakesOnlyWhenActivated) {
    GameObject* prefab = Template(R"({"name": "Sleeper", "active": false,
        "components": [{"type": "coretest::Recorder", "label": "S"}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* sleeper = engine::Instantiate(*prefab);
    EXPECT_FALSE(sleeper->ActiveSelf());
    world.StepFrames(3);
    EXPECT_THAT(Events(), IsEmpty());

    // Awake was held back through three frames and now runs inside this call, while Start still
    // waits for the next frame.
    sleeper->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("S.Awake", "S.OnEnable"));
    world.Step();
    EXPECT_THAT(FrameEvents(), ElementsAre("S.Awake", "S.OnEnable", "S.Start", "S.Update", "S.LateUpdate"));
}

TEST_F(Lifecycle, ChildUnderInactiveParentFollowsTheParentsActivation) {
    // The recorders have no label here, so their entries carry the object's name.
    GameObject* prefab = Template(R"({"name": "Parent", "active": false, "children": [
        {"name": "Child", "components": [{"type": "coretest::Recorder"}]},
        {"name": "Off", "active": false, "components": [{"type": "coretest::Recorder"}]}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* parent = engine::Instantiate(*prefab);
    // Find also reaches children that are inactive in the hierarchy.
    GameObject* child = &parent->transform().Find("Child")->gameObject();
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    world.Step();
    EXPECT_THAT(Events(), IsEmpty());

    parent->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("Child.Awake", "Child.OnEnable")) << "an inactive child stays asleep";
    world.Step();

    Events().clear();
    // Only OnDisable follows, however many frames pass, as an inactive tree gets no updates.
    parent->SetActive(false);
    EXPECT_THAT(Events(), ElementsAre("Child.OnDisable"));
    world.StepFrames(2);
    EXPECT_THAT(Events(), ElementsAre("Child.OnDisable"));

    Events().clear();
    parent->SetActive(true);
    world.Step();
    // FrameEvents leaves out the FixedUpdate entries, so the list does not depend on which frames
    // have a fixed step.
    EXPECT_THAT(FrameEvents(), ElementsAre("Child.OnEnable", "Child.Update", "Child.LateUpdate"))
        << "no second Awake or Start";
}

TEST_F(Lifecycle, DisablingAndReenablingAComponentStartsItOnlyOnce) {
    GameObject* object = GameObject::Create("C");
    Recorder* recorder = object->AddComponent<Recorder>();
    world.Step();
    Events().clear();

    // Switches off the component alone while its object stays active; the handlers follow the same
    // pattern as for a deactivated object.
    recorder->SetEnabled(false);
    EXPECT_FALSE(recorder->IsActiveAndEnabled());
    world.StepFrames(2);
    EXPECT_THAT(Events(), ElementsAre("C.OnDisable"));

    Events().clear();
    recorder->SetEnabled(true);
    world.Step();
    EXPECT_THAT(FrameEvents(), ElementsAre("C.OnEnable", "C.Update", "C.LateUpdate"));
    EXPECT_EQ(CountOf("C.Start"), 0);
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    Recorder* recorder = GameObject::Create("C")->AddComponent<Recorder>();
    // AddComponent has already run Awake and OnEnable, but Start is due only with the first frame.
    // Disabling must put it off, not drop it: it runs once after the component is enabled again.
    recorder->SetEnabled(false);
    world.StepFrames(2);
    EXPECT_THAT(Events(), ElementsAre("C.Awake", "C.OnEnable", "C.OnDisable"));

    recorder->SetEnabled(true);
    world.StepFrames(2);
    EXPECT_EQ(CountOf("C.Start"), 1);
    EXPECT_EQ(CountOf("C.Update"), 2);
}

TEST_F(Lifecycle, ComponentDisabledInContentAwakesButDoesNotRun) {
    GameObject* prefab = Template(R"({"name": "Off", "components": [
        {"type": "coretest::Recorder", "label": "D", "enabled": false}]})");
    ASSERT_NE(prefab, nullptr);
    engine::Instantiate(*prefab);
    world.StepFrames(2);
    // Being disabled holds back OnEnable, Start and the updates, but not Awake, which depends only
    // on the object being active.
    EXPECT_THAT(Events(), ElementsAre("D.Awake"));
}

TEST_F(Lifecycle, DestroyDuringAFrameSkipsLaterCallsAndRunsHandlersAtItsEnd) {
    // Created first, so its Update comes before the victim's in the same frame, and the victim
    // then has to miss its own.
    auto* killer = GameObject::Create("Killer")->AddComponent<Hook>();
    GameObject* victim = GameObject::Create("Victim");
    victim->AddComponent<Recorder>();
    GameObject::Create("Witness")->AddComponent<Recorder>();
    world.Step();
    Events().clear();

    const Ref<GameObject> victimRef = victim;
    bool emptyRightAfter = false;
    killer->onUpdate = [&](Hook&) {
        // The hook runs again in the later frames, when the victim is already gone.
        if (!victimRef) return;
        engine::Destroy(victimRef.Get());
        emptyRightAfter = !victimRef && CountOf("Victim.OnDisable") == 0;
    };
    world.Step();
    EXPECT_TRUE(emptyRightAfter) << "the Ref reads empty at once, the handlers wait";
    // Victim.Update and Victim.LateUpdate are missing although the victim was alive when the frame
    // began. Its last two handlers come after the LateUpdate of the others.
    EXPECT_THAT(FrameEvents(),
                ElementsAre("Witness.Update", "Witness.LateUpdate", "Victim.OnDisable", "Victim.OnDestroy"));

    Events().clear();
    world.StepFrames(2);
    EXPECT_THAT(FrameEvents(),
                ElementsAre("Witness.Update", "Witness.LateUpdate", "Witness.Update", "Witness.LateUpdate"));
    EXPECT_THAT(EventsOf("Victim"), IsEmpty());
}

TEST_F(Lifecycle, DestroyBetweenFramesRunsNoMoreUpdates) {
    GameObject* object = GameObject::Create("Gone");
    object->AddComponent<Recorder>();
    world.Step();
    Events().clear();

    const Ref<GameObject> ref = object;
    // Refs to the components of a destroyed object read empty together with the one to the object
    // itself.
    const Ref<Recorder> component = object->GetComponent<Recorder>();
    engine::Destroy(object);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(component);
    EXPECT_THAT(Events(), IsEmpty());
    // The handlers wait for this frame even though the destroy came between frames, and no update
    // runs before them.
    world.Step();
    EXPECT_THAT(Events(), ElementsAre("Gone.OnDisable", "Gone.OnDestroy"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0);
}

TEST_F(Lifecycle, DestroyingAParentDisablesTheWholeTreeBeforeDestroyingIt) {
    GameObject* prefab =
        Template(R"({"name": "P", "components": [{"type": "coretest::Recorder", "label": "Parent"}],
        "children": [{"name": "C", "components": [{"type": "coretest::Recorder", "label": "Child"}],
            "children": [{"name": "G", "components": [{"type": "coretest::Recorder", "label": "Grandchild"}]}]}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* parent = engine::Instantiate(*prefab);
    world.Step();
    Events().clear();

    const Ref<GameObject> child = &parent->transform().Find("C")->gameObject();
    const Ref<GameObject> grandchild = &parent->transform().Find("C/G")->gameObject();
    engine::Destroy(parent);
    // Destroying the root marks all its descendants at once, so Refs to them read empty before any
    // handler has run.
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandchild);
    world.Step();
    // Two passes from the top down: first OnDisable for the whole tree, then OnDestroy. When the
    // first OnDestroy runs, no component of the tree is enabled any more.
    EXPECT_THAT(Events(), ElementsAre("Parent.OnDisable", "Child.OnDisable", "Grandchild.OnDisable",
                                      "Parent.OnDestroy", "Child.OnDestroy", "Grandchild.OnDestroy"));
}

TEST_F(Lifecycle, DestroyImmediateRunsTheHandlersInsideTheCall) {
    GameObject* object = GameObject::Create("Now");
    object->AddComponent<Recorder>();
    GameObject::Create("Kid", &object->transform())->AddComponent<Recorder>();
    world.Step();
    Events().clear();

    const Ref<GameObject> ref = object;
    engine::DestroyImmediate(object);
    EXPECT_FALSE(ref);
    // The order is the same two passes as for a delayed destroy; only the time differs.
    EXPECT_THAT(Events(), ElementsAre("Now.OnDisable", "Kid.OnDisable", "Now.OnDestroy", "Kid.OnDestroy"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0);
    // A further frame must add nothing to the four entries, so the object is not left queued for a
    // second round.
    world.Step();
    EXPECT_EQ(Events().size(), 4u);
}

TEST_F(Lifecycle, DestroyImmediateAfterDestroyFinishesItOnce) {
    GameObject* object = GameObject::Create("Twice");
    object->AddComponent<Recorder>();
    engine::Destroy(object);
    // The object is marked and still waiting when this call finishes it. The frames below check
    // that the earlier request does not run OnDestroy again.
    engine::DestroyImmediate(object);
    EXPECT_EQ(CountOf("Twice.OnDestroy"), 1);
    world.StepFrames(2);
    EXPECT_EQ(CountOf("Twice.OnDestroy"), 1);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForTheGameTime) {
    GameObject* object = GameObject::Create("Later");
    object->AddComponent<Recorder>();
    world.StepFrames(10);
    const Ref<GameObject> ref = object;
    // Due 0.11 s on: 6 frames are 0.1 s, the 7th passes it.
    engine::Destroy(object, 0.11f);
    EXPECT_TRUE(ref) << "a delayed destroy marks nothing yet";
    world.StepFrames(6);
    EXPECT_TRUE(ref);
    EXPECT_EQ(CountOf("Later.OnDestroy"), 0);
    // Ten frames before the call and six after it, each with one Update.
    EXPECT_EQ(CountOf("Later.Update"), 16);
    // Seven frames are about 0.117 s, past the 0.11. The object still gets its 17th Update in this
    // frame, and its last two handlers close the frame.
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(CountOf("Later.Update"), 17);
    EXPECT_THAT(std::vector<std::string>(Events().end() - 2, Events().end()),
                ElementsAre("Later.OnDisable", "Later.OnDestroy"));
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    GameObject* object = GameObject::Create("Host");
    Recorder* recorder = object->AddComponent<Recorder>();
    world.Step();
    Events().clear();

    engine::Destroy(recorder);
    // The lookup skips the marked component at once, while its handlers wait for the next frame.
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    world.Step();
    EXPECT_THAT(Events(), ElementsAre("Host.OnDisable", "Host.OnDestroy"));
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->Components().size(), 1u) << "only the Transform is left";
}

TEST_F(Lifecycle, DestroyingATransformIsRefused) {
    // Set up before the call that logs, so that the error is caught.
    engine::LogCapture capture;
    GameObject* object = GameObject::Create("Keep");
    engine::Destroy(&object->transform());
    world.Step();
    EXPECT_TRUE(object->IsAlive());
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "Destroying the Transform of 'Keep' is not allowed"));
}

TEST_F(Lifecycle, DuplicateSingletonDestroyedInAwakeStillEnablesThenGoesAtTheEndOfTheFrame) {
    // Clears what an earlier use may have left, so that First becomes the instance.
    Solo::instance = nullptr;
    GameObject::Create("First")->AddComponent<Solo>();
    GameObject* prefab = Template(R"({"name": "Second", "components": [
        {"type": "coretest::Solo"}, {"type": "coretest::Recorder", "label": "Tail"}]})");
    ASSERT_NE(prefab, nullptr);
    Events().clear();

    GameObject* duplicate = engine::Instantiate(*prefab);
    // The object is marked dead when Instantiate returns, but the pointer can still be used
    // because it is removed only at the end of the next frame.
    EXPECT_FALSE(duplicate->IsAlive());
    // Marking it in the first Awake does not break off the waking: Solo is still enabled, and so
    // is the Tail component after it. Instantiate adds "(Clone)" to the name.
    EXPECT_THAT(Events(),
                ElementsAre("Second(Clone).Awake", "Second(Clone).OnEnable", "Tail.Awake", "Tail.OnEnable"));

    Events().clear();
    world.Step();
    // The duplicate gets no Start and no updates, since it was already marked when the frame
    // began. Both its components are disabled before either is destroyed.
    EXPECT_THAT(Events(),
                ElementsAre("First.Start", "First.Update", "First.LateUpdate", "Second(Clone).OnDisable",
                            "Tail.OnDisable", "Second(Clone).OnDestroy", "Tail.OnDestroy"));
    EXPECT_EQ(Solo::instance->gameObject().Name(), "First");
    Solo::instance = nullptr;
}

// A handler to throw from and how many errors three frames should log.
struct ThrowCase {
    const char* phase;
    int errorsOverThreeFrames;
};

TEST(LifecycleErrors, AThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    // Awake, OnEnable and Start fail once and are not tried again. Update and LateUpdate fail in
    // each of the three frames, and FixedUpdate twice, as only the second and third frames have a
    // fixed step.
    const ThrowCase cases[] = {{"Awake", 1},  {"OnEnable", 1},   {"Start", 1},
                               {"Update", 3}, {"LateUpdate", 3}, {"FixedUpdate", 2}};
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.phase);
        // A new environment and world for each case start the frames and the recorded events
        // afresh; otherwise the counts below would add up from case to case.
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        engine::LogCapture capture;
        GameObject* prefab = engine::Resources::TemplateFromJson(
            nlohmann::json::parse(
                std::string(R"({"name": "Bad", "components": [{"type": "coretest::Thrower", "phase": ")") +
                c.phase + R"("}, {"type": "coretest::Recorder", "label": "After"}]})"),
            "inline.json");
        ASSERT_NE(prefab, nullptr);
        engine::Instantiate(*prefab);
        world.StepFrames(3);

        EXPECT_EQ(capture.Count(engine::LogLevel::Error), static_cast<std::size_t>(c.errorsOverThreeFrames));
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, std::string("Exception in coretest::Thrower.") +
                                                                  c.phase + " on 'Bad(Clone)': boom"));
        // The recorder comes after the thrower on the same object, so full counts show that an
        // exception costs only the call that threw it.
        EXPECT_EQ(CountOf("After.Awake"), 1);
        EXPECT_EQ(CountOf("After.OnEnable"), 1);
        EXPECT_EQ(CountOf("After.Start"), 1);
        EXPECT_EQ(CountOf("After.Update"), 3);
        EXPECT_EQ(CountOf("After.LateUpdate"), 3);
    }
}

TEST(LifecycleErrors, ANonStandardExceptionIsLoggedToo) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    engine::LogCapture capture;
    auto* hook = GameObject::Create("Odd")->AddComponent<Hook>();
    // An int is not a std::exception, so a handler that catches only that type would let it end
    // the frame. One error is expected for each of the two frames, and the object behind it must
    // still be updated.
    hook->onUpdate = [](Hook&) { throw 42; };
    GameObject::Create("After")->AddComponent<Recorder>();
    world.StepFrames(2);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Update on 'Odd'"));
    EXPECT_EQ(CountOf("After.Update"), 2);
}

}  // namespace
}  // namespace coretest
