#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/events/LevelCompletedEvent.h"
#include "flow/states/DelayState.h"
#include "flow/states/EventLink.h"
#include "flow/states/Link.h"
#include "flow/states/PauseState.h"
#include "flow/states/State.h"
#include "flow/states/StateMachine.h"
#include "platform/core/Errors.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace Korvane::Core;

namespace {

// Records its calls; its work lasts `frames` frames.
class Probe final : public AbstractState {
public:
    Probe(std::string name, std::vector<std::string>& log, int frames = 0) : m_Log(log), m_Frames(frames) {
        SetName(std::move(name));
    }
    void Enter() override { m_Log.push_back(Name() + ".Enter"); }
    void Exit() override { m_Log.push_back(Name() + ".Exit"); }
    engine::Routine Execute() override {
        m_Log.push_back(Name() + ".Execute");
        for (int i = 0; i < m_Frames; ++i) co_await engine::NextFrame{};
        m_Log.push_back(Name() + ".Done");
    }

private:
    std::vector<std::string>& m_Log;
    int m_Frames;
};

class StateMachineTest : public ::testing::Test {
protected:
    engine::World world;
    std::vector<std::string> log;
    StateMachine machine;
};

bool Contains(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

}  // namespace

TEST_F(StateMachineTest, RunEntersAndStartsWorkInsideTheCall) {
    Probe a("A", log, 2);
    machine.Run(&a);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Execute"}));
    EXPECT_TRUE(machine.IsRunning());
    EXPECT_TRUE(machine.IsWorking());
    world.StepFrames(2);
    EXPECT_TRUE(Contains(log, "A.Done"));
    EXPECT_FALSE(machine.IsWorking());
}

TEST_F(StateMachineTest, StateWithoutLinksStaysCurrent) {
    Probe a("A", log);
    machine.Run(&a);
    world.StepFrames(10);
    EXPECT_EQ(machine.CurrentState(), &a);
    EXPECT_FALSE(Contains(log, "A.Exit"));
}

TEST_F(StateMachineTest, FirstValidLinkWinsAndOneTransitionPerFrame) {
    Probe a("A", log), b("B", log), c("C", log);
    a.AddLink(std::make_shared<Link>(&b));
    a.AddLink(std::make_shared<Link>(&c));
    b.AddLink(std::make_shared<Link>(&c));
    machine.Run(&a);
    // A's work ended inside the start, so the first loop pass (inside Run) already moved on to B.
    EXPECT_EQ(machine.CurrentState(), &b);
    world.Step();
    EXPECT_EQ(machine.CurrentState(), &c);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A.Enter", "A.Execute", "A.Done", "A.Exit", "B.Enter", "B.Execute",
                                        "B.Done", "B.Exit", "C.Enter", "C.Execute", "C.Done"}));
}

TEST_F(StateMachineTest, LinksAreExaminedOnlyAfterTheWorkEnds) {
    Probe a("A", log, 3), b("B", log);
    a.AddLink(std::make_shared<Link>(&b));
    machine.Run(&a);
    world.StepFrames(2);
    EXPECT_EQ(machine.CurrentState(), &a);
    world.StepFrames(2);
    EXPECT_EQ(machine.CurrentState(), &b);
}

TEST_F(StateMachineTest, EventLinkCountsOnlyEventsRaisedWhileEnabled) {
    Korvane::Gameplay::LevelCompletedEvent win;
    Probe menu("Menu", log), work("Work", log, 3), next("Next", log);
    menu.AddLink(std::make_shared<Link>(&work));
    auto toNext = std::make_shared<EventLink>(&win, &next);
    work.AddLink(toNext);

    win.Raise();  // before Work is entered: ignored
    machine.Run(&menu);
    ASSERT_EQ(machine.CurrentState(), &work);
    world.StepFrames(5);
    EXPECT_EQ(machine.CurrentState(), &work);

    // Raised while the work runs: followed right after it ends.
    Probe slow("Slow", log, 3);
    auto toSlow = std::make_shared<EventLink>(&win, &next);
    slow.AddLink(toSlow);
    machine.SetCurrentState(&slow);
    slow.EnableLinks();
    win.Raise();
    world.Step();
    EXPECT_EQ(machine.CurrentState(), &slow);
    world.StepFrames(3);
    EXPECT_EQ(machine.CurrentState(), &next);
}

TEST_F(StateMachineTest, RunLeavesTheFirstStatesEventLinksDisabled) {
    Korvane::Gameplay::LevelCompletedEvent go;
    Probe a("A", log), b("B", log);
    a.AddLink(std::make_shared<EventLink>(&go, &b));
    machine.Run(&a);
    go.Raise();
    world.StepFrames(3);
    EXPECT_EQ(machine.CurrentState(), &a);
    a.EnableLinks();
    go.Raise();
    world.Step();
    EXPECT_EQ(machine.CurrentState(), &b);
}

TEST_F(StateMachineTest, RemoveAllLinksKeepsEnabledEventLinksRegistered) {
    Korvane::Gameplay::LevelCompletedEvent go;
    Probe a("A", log), b("B", log);
    auto link = std::make_shared<EventLink>(&go, &b);
    a.AddLink(link);
    a.EnableLinks();
    a.RemoveAllLinks();
    EXPECT_EQ(go.ListenerCount(), 1u);
    IState* next = nullptr;
    go.Raise();
    EXPECT_TRUE(link->Validate(next));
    EXPECT_EQ(next, &b);
}

TEST_F(StateMachineTest, StateActionRunsOneFrameAfterEntry) {
    int runs = 0;
    State s([&] { ++runs; });
    State empty(nullptr);
    machine.Run(&s);
    EXPECT_EQ(runs, 0);
    world.Step();
    EXPECT_EQ(runs, 1);
    machine.SetCurrentState(&empty);
    world.Step();
    EXPECT_FALSE(machine.IsWorking());
}

TEST_F(StateMachineTest, DelayOfZeroEndsInsideItsStart) {
    DelayState zero(0);
    EXPECT_EQ(zero.Name(), "DelayState");
    Probe b("B", log);
    zero.AddLink(std::make_shared<Link>(&b));
    machine.SetCurrentState(&zero);
    EXPECT_FALSE(machine.IsWorking());
    machine.Run();
    EXPECT_EQ(machine.CurrentState(), &b);
}

TEST_F(StateMachineTest, DelayWaitsForItsGameTime) {
    DelayState half(0.5f);
    machine.Run(&half);
    world.StepFrames(29);
    EXPECT_TRUE(machine.IsWorking());
    world.StepFrames(2);
    EXPECT_FALSE(machine.IsWorking());
}

TEST_F(StateMachineTest, PauseStateStopsTimeUntilItIsExited) {
    bool paused = false;
    PauseState pause([&] { paused = true; });
    Probe after("After", log);
    pause.AddLink(std::make_shared<Link>(&after));
    machine.SetCurrentState(&pause);
    EXPECT_TRUE(paused);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    world.Step();  // the work ends this frame
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    machine.Run();
    EXPECT_EQ(machine.CurrentState(), &after);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(StateMachineTest, StopAndRunAreIdempotent) {
    machine.Stop();
    EXPECT_FALSE(machine.IsRunning());
    Probe a("A", log, 100);
    machine.Run(&a);
    machine.Run();
    EXPECT_TRUE(machine.IsRunning());
    machine.Stop();
    EXPECT_FALSE(machine.IsRunning());
    EXPECT_EQ(machine.CurrentState(), nullptr);
    EXPECT_TRUE(Contains(log, "A.Exit"));
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(StateMachineTest, NullStateIsAnArgumentErrorNamingState) {
    try {
        machine.SetCurrentState(nullptr);
        FAIL() << "expected an error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("state"), std::string::npos);
    }
    EXPECT_EQ(machine.CurrentState(), nullptr);
}

TEST_F(StateMachineTest, SkippingAWorkingStateKeepsTheNextStatesWork) {
    Probe a("A", log, 100), b("B", log, 3);
    machine.Run(&a);
    machine.SetCurrentState(&b);
    EXPECT_TRUE(Contains(log, "A.Exit"));
    EXPECT_FALSE(Contains(log, "A.Done"));
    world.Step();
    // The skipped state's waiting routine must not have emptied B's handle.
    EXPECT_TRUE(machine.IsWorking());
    world.StepFrames(3);
    EXPECT_TRUE(Contains(log, "B.Done"));
    EXPECT_FALSE(machine.IsWorking());
}

TEST_F(StateMachineTest, StoppingAfterTheWorkEndedLetsTheNextRunEnterAgain) {
    Probe a("A", log), b("B", log);
    machine.Run(&a);
    world.Step();
    machine.Stop();
    EXPECT_TRUE(Contains(log, "A.Exit"));
    machine.Run(&b);
    EXPECT_TRUE(Contains(log, "B.Enter"));
    EXPECT_EQ(machine.CurrentState(), &b);
}
