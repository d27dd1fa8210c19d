/*
 * Checks what a World runs in a frame and in which order: how many fixed steps, which phases, and
 * how long component coroutines live. Tests set up a CoreEnvironment and then a World, add
 * components that count or record, step some frames, and compare the counts or Events(). The
 * environment comes first because it resets state shared between tests. Only one World may exist
 * at a time, so tests based on ComponentRoutines use the one CoreTest owns and do not make their
 * own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace coretest {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// Tallies fixed steps in total and per frame. Fixed steps run before the late update of the same
// frame, so LateUpdate can close the frame's tally and start the next from zero.
class FixedCounter : public engine::Component {
public:
    int total = 0;
    int thisFrame = 0;
    // Starts far above any count in the table, so the first frame's tally replaces it.
    int fewestPerFrame = 1000;
    int mostPerFrame = 0;

protected:
    void FixedUpdate() override {
        ++total;
        ++thisFrame;
    }
    void LateUpdate() override {
        fewestPerFrame = std::min(fewestPerFrame, thisFrame);
        mostPerFrame = std::max(mostPerFrame, thisFrame);
        thisFrame = 0;
    }
};

// The expected steps are timeScale * frames / 60 / 0.02. For scale 0.5 and 120 frames that is 1 s
// of game time, or 50 steps.
struct FixedCase {
    float timeScale;
    int frames;
    int steps;
    int fewestPerFrame;
    int mostPerFrame;
};

TEST(FrameLoop, FixedStepsFollowScaledGameTime) {
    // At scale 1 a frame is shorter than a fixed step, so some frames have none and no frame has
    // more than one. At scale 2 a frame lasts 1/30 s, about 1.67 steps, so it holds one or two.
    const FixedCase cases[] = {
        {1.0f, 60, 50, 0, 1},      // 1 s of 1/60 s frames
        {1.0f, 600, 500, 0, 1},    // 10 s: no drift from summing frame times
        {1.0f, 3600, 3000, 0, 1},  // a minute
        {0.5f, 120, 50, 0, 1},     // slow motion
        {2.0f, 60, 100, 1, 2},     // fast forward
        {0.0f, 60, 0, 0, 0},       // paused
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.timeScale << ", " << c.frames << " frames");
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        engine::Time::SetTimeScale(c.timeScale);
        auto* counter = GameObject::Create("Fixed")->AddComponent<FixedCounter>();
        world.StepFrames(c.frames);
        EXPECT_EQ(counter->total, c.steps);
        EXPECT_EQ(counter->fewestPerFrame, c.fewestPerFrame);
        EXPECT_EQ(counter->mostPerFrame, c.mostPerFrame);
        // The clocks are single-precision sums: allow their rounding, not a lost or extra step.
        const float gameTime = c.timeScale * static_cast<float>(c.frames) / 60.0f;
        // The tolerance grows with the clock but stays below one step: at 60 s it is 0.001 + 0.006
        // = 0.007, against a step of 0.02.
        EXPECT_NEAR(engine::Time::time(), gameTime, 1e-3f + 1e-4f * gameTime);
        EXPECT_NEAR(engine::Time::fixedTime(), 0.02f * static_cast<float>(c.steps), 1e-3f + 1e-4f * gameTime);
        // Frames are counted whatever the time scale; the paused row still expects 60.
        EXPECT_EQ(engine::Time::frameCount(), c.frames);
    }
}

TEST(FrameLoop, DeltaTimeReadsTheFixedStepInsideFixedUpdate) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    // A negative start value shows whether the handler ran at all, since no expected delta is
    // negative.
    float seenInFixed = -1;
    float seenInUpdate = -1;
    class Probe : public engine::Component {
    public:
        float* fixed = nullptr;
        float* update = nullptr;

    protected:
        void FixedUpdate() override { *fixed = engine::Time::deltaTime(); }
        void Update() override { *update = engine::Time::deltaTime(); }
    };
    auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    probe->fixed = &seenInFixed;
    probe->update = &seenInUpdate;
    // One frame of 1/60 s is shorter than the 0.02 s step; two frames, about 0.033 s, hold exactly
    // one.
    world.StepFrames(2);
    EXPECT_FLOAT_EQ(seenInFixed, 0.02f);
    EXPECT_FLOAT_EQ(seenInUpdate, 1.0f / 60.0f);
}

// Records the engine phases next to the component ones.
class PhaseSystem : public engine::EngineSystem {
public:
    void OnFixedStep(float dt) override {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        Record("system.OnFixedStep");
    }
    void OnUpdate(float) override { Record("system.OnUpdate"); }
    void OnLateUpdate(float) override { Record("system.OnLateUpdate"); }
    void OnEndOfFrame() override { Record("system.OnEndOfFrame"); }
};

// Only the pointer is kept across suspensions, so the text must outlive the routine, as a string
// literal does.
engine::Routine RecordEachFrame(const char* line) {
    for (;;) {
        Record(line);
        co_await engine::NextFrame{};
    }
}

TEST(FrameLoop, PhasesRunInFrameOrder) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    PhaseSystem system;
    world.AddSystem(&system);
    engine::NullRenderer renderer;
    world.SetRenderer(&renderer);

    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    auto* killer = a->AddComponent<Hook>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Recorder>();
    world.Routines().Start(RecordEachFrame("routine"));
    world.Step();  // no fixed step in the first frame

    // Drops the first frame's lines, such as Awake and Start, so the list below holds one ordinary
    // frame.
    Events().clear();
    killer->onUpdate = [b](Hook& self) {
        engine::Destroy(b);
        self.onUpdate = nullptr;
    };
    world.Step();
    // A's hook destroys B during Update, before B's turn, so B has its FixedUpdate but no Update
    // or LateUpdate. Its OnDisable and OnDestroy wait until the late updates are done and still
    // come before the end of the frame.
    EXPECT_THAT(Events(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "system.OnFixedStep", "routine",
                                      "A.Update", "system.OnUpdate", "A.LateUpdate", "system.OnLateUpdate",
                                      "B.OnDisable", "B.OnDestroy", "system.OnEndOfFrame"));
    // One frame for each Step so far, including the one whose events were cleared.
    EXPECT_EQ(renderer.Frames(), 2);

    world.RemoveSystem(&system);
    Events().clear();
    world.Step();
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "system.OnUpdate"), 0);
}

// Components that override only some phases: the loop skips the phases they leave alone, and
// each phase still runs in enable order, also after a component is switched off and on again.
class OnlyLate : public engine::Component {
protected:
    void LateUpdate() override { Record(gameObject().Name() + ".LateUpdate"); }
};
class OnlyFixed : public engine::Component {
protected:
    void FixedUpdate() override { Record(gameObject().Name() + ".FixedUpdate"); }
};
// Declares no handler of its own, so the loop must also notice an override inherited from a class
// in between.
class OnlyFixedAgain : public OnlyFixed {};

TEST(FrameLoop, EachPhaseRunsInEnableOrderForTheComponentsThatOverrideIt) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    GameObject::Create("L")->AddComponent<OnlyLate>();
    GameObject::Create("F")->AddComponent<OnlyFixedAgain>();
    GameObject::Create("B")->AddComponent<Recorder>();
    // Lets the start-up calls pass, so that later frames record phase lines only.
    world.StepFrames(3);

    // Returns a copy of the events, so clearing the log for the next frame does not affect it.
    auto oneFrame = [&] {
        Events().clear();
        // 0.06 s of game time: exactly three fixed steps, then the frame's update phases.
        world.Step(0.06f);
        return Events();
    };
    // All components finish one fixed step before the next begins, giving A, F, B three times. "L"
    // shows up only among the late updates, and "F" only among the fixed ones.
    EXPECT_THAT(oneFrame(), ElementsAre("A.FixedUpdate", "F.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate",
                                        "F.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate", "F.FixedUpdate",
                                        "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate",
                                        "L.LateUpdate", "B.LateUpdate"));

    // Switching A off and on moves it behind the others in each phase it overrides, so the
    // expected order becomes F, B, A.
    a->SetEnabled(false);
    a->SetEnabled(true);
    world.Step(0.0f);  // A's re-enable notices
    EXPECT_THAT(oneFrame(), ElementsAre("F.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate", "F.FixedUpdate",
                                        "B.FixedUpdate", "A.FixedUpdate", "F.FixedUpdate", "B.FixedUpdate",
                                        "A.FixedUpdate", "B.Update", "A.Update", "L.LateUpdate",
                                        "B.LateUpdate", "A.LateUpdate"));
}

TEST(FrameLoop, StepUntilStopsWhenTheConditionHolds) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    EXPECT_TRUE(world.StepUntil([&] { return world.Frame() >= 5; }, 100));
    EXPECT_EQ(world.Frame(), 5);
    // The second argument limits the number of frames: the condition fails for 3 frames, the
    // result is false, and the frame count goes from 5 to 8.
    EXPECT_FALSE(world.StepUntil([] { return false; }, 3));
    EXPECT_EQ(world.Frame(), 8);
}

TEST(FrameLoop, OnlyOneWorldAtATime) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    EXPECT_THROW(engine::World second, engine::InvalidOperation);
    // The failed construction must leave the first world registered as the current one.
    EXPECT_EQ(&engine::World::Get(), &world);
}

// ---- engine routines owned by components ----

engine::Routine Tick(int* ticks) {
    for (;;) {
        // Counts before suspending, so starting the routine already makes it 1 and each resumed
        // frame adds one more.
        ++*ticks;
        co_await engine::NextFrame{};
    }
}

class RoutineOwner : public engine::Component {};

class ComponentRoutines : public CoreTest {
protected:
    // Member initialisers run after the CoreTest base is built, so the world already exists when
    // the object is created.
    GameObject* object = GameObject::Create("Owner");
    RoutineOwner* owner = object->AddComponent<RoutineOwner>();
    int ticks = 0;
};

TEST_F(ComponentRoutines, RunToTheFirstSuspensionThenOncePerFrame) {
    const engine::RoutineHandle handle = owner->StartCoroutine(Tick(&ticks));
    EXPECT_EQ(ticks, 1);
    world.StepFrames(3);
    // One tick from the start plus one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(world.Routines().IsRunning(handle));

    owner->StopCoroutine(handle);
    world.Step();
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(world.Routines().IsRunning(handle));
}

TEST_F(ComponentRoutines, DeactivatingTheObjectStopsThemForGood) {
    const engine::RoutineHandle handle = owner->StartCoroutine(Tick(&ticks));
    world.Step();
    object->SetActive(false);
    EXPECT_FALSE(world.Routines().IsRunning(handle));
    world.Step();
    // Reactivating must not revive the routine: the count stays at 2, one from the start and one
    // from the single frame before deactivation.
    object->SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ComponentRoutines, DeactivatingAParentStopsTheChildsRoutines) {
    GameObject* child = GameObject::Create("Child", &object->transform());
    auto* childOwner = child->AddComponent<RoutineOwner>();
    const engine::RoutineHandle handle = childOwner->StartCoroutine(Tick(&ticks));
    // Only the parent is switched off; the child's routine has to stop because its object is no
    // longer active in the hierarchy.
    object->SetActive(false);
    EXPECT_FALSE(world.Routines().IsRunning(handle));
}

TEST_F(ComponentRoutines, DestroyingTheObjectStopsThemAtOnce) {
    const engine::RoutineHandle handle = owner->StartCoroutine(Tick(&ticks));
    world.Step();
    engine::Destroy(object);
    world.Step();
    EXPECT_EQ(ticks, 2) << "a destroyed component's routine must not run again";
    EXPECT_FALSE(world.Routines().IsRunning(handle));
}

engine::Routine DestroyOwnObject(GameObject* object, int* ticks) {
    ++*ticks;
    co_await engine::NextFrame{};
    ++*ticks;
    // Called from within the running routine, so the coroutine frame must stay valid until the
    // next suspension, even though its owner is going away.
    engine::Destroy(object);
    co_await engine::NextFrame{};  // never returns: the routine was stopped with its owner
    ++*ticks;
}

TEST_F(ComponentRoutines, ARoutineMayDestroyItsOwnObject) {
    const engine::RoutineHandle handle = owner->StartCoroutine(DestroyOwnObject(object, &ticks));
    // The first frame brings the count to 2 and destroys the object. The other two would raise it
    // to 3 if the routine were resumed again.
    world.StepFrames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(world.Routines().IsRunning(handle));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0);
}

TEST_F(ComponentRoutines, DestroyingTheComponentStopsThem) {
    const engine::RoutineHandle handle = owner->StartCoroutine(Tick(&ticks));
    // Destroys just the component and leaves its object in place, which must be enough to end the
    // routine before its second tick.
    engine::Destroy(owner);
    world.Step();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(world.Routines().IsRunning(handle));
}

TEST_F(ComponentRoutines, StopAllStopsOnlyThisComponentsRoutines) {
    auto* other = GameObject::Create("Other")->AddComponent<RoutineOwner>();
    int otherTicks = 0;
    owner->StartCoroutine(Tick(&ticks));
    owner->StartCoroutine(Tick(&ticks));
    other->StartCoroutine(Tick(&otherTicks));
    owner->StopAllCoroutines();
    world.StepFrames(2);
    // Each of the two routines ticked once when started and was stopped before any frame ran. The
    // other component's routine has its starting tick plus two frames, making 3.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(otherTicks, 3);
}

TEST_F(ComponentRoutines, DisablingTheComponentLetsThemRun) {
    owner->StartCoroutine(Tick(&ticks));
    // Unlike deactivating the object, disabling the component leaves its routine running: one tick
    // at the start and two frames make 3.
    owner->SetEnabled(false);
    world.StepFrames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ComponentRoutines, CannotStartOnAnInactiveObject) {
    engine::LogCapture capture;
    object->SetActive(false);
    const engine::RoutineHandle handle = owner->StartCoroutine(Tick(&ticks));
    EXPECT_FALSE(handle);
    // Zero shows that the body did not run even to its first suspension, which a successful start
    // would have done at once.
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "'Owner' is inactive"));
}

}  // namespace
}  // namespace coretest
