#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Registrants.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace update_test {
namespace {

class DispatchTest : public ::testing::Test {
protected:
    void Pass(UpdateMode mode = UpdateMode::Update) { manager->Update(mode); }

    engine::World world;
    UpdateManager* manager = UpdateManager::Instance();
    std::string trace;
};

TEST_F(DispatchTest, RegisteringTwiceInOnePhaseCallsOncePerPass) {
    Probe a("A", trace);
    manager->Regist(&a);
    manager->Regist(&a);
    Pass();
    Pass();
    EXPECT_EQ(trace, "AA");
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 1u);
}

TEST_F(DispatchTest, EachPhaseCallsOnlyItsOwnRegistrations) {
    Probe a("A", trace);
    Probe b("B", trace);
    manager->Regist(&a, UpdateMode::Update);
    manager->Regist(&a, UpdateMode::Late);
    manager->Regist(&b, UpdateMode::FixedStep);
    Pass(UpdateMode::Late);
    EXPECT_EQ(trace, "A");
    Pass(UpdateMode::FixedStep);
    EXPECT_EQ(trace, "AB");
    Pass(UpdateMode::Update);
    EXPECT_EQ(trace, "ABA");
}

TEST_F(DispatchTest, RemoveTakesOutOnlyThatPhaseAndIgnoresStrangers) {
    Probe a("A", trace);
    Probe b("B", trace);
    Probe stranger("S", trace);
    manager->Regist(&a);
    manager->Regist(&b);
    manager->Regist(&a, UpdateMode::Late);
    manager->Remove(&stranger);
    manager->Remove(&a);
    Pass();
    Pass(UpdateMode::Late);
    EXPECT_EQ(trace, "BA");
}

TEST_F(DispatchTest, NullAndUnknownPhaseAreRefused) {
    manager->Regist(nullptr);
    manager->Regist(nullptr, 1.0f);
    EXPECT_EQ(Held(*manager, UpdateMode::Update), 0u);
    Probe a("A", trace);
    EXPECT_THROW(manager->Regist(&a, static_cast<UpdateMode>(3)), engine::ArgumentError);
    EXPECT_THROW(manager->Update(static_cast<UpdateMode>(-1)), engine::ArgumentError);
}

// What one registrant does to the list during its own call, and who gets called in that pass and
// the next one. Entries start as A, B, C.
struct DuringPass {
    const char* what;
    char actor;
    bool registers;  // else removes
    char subject;
    const char* firstPass;
    const char* secondPass;
};

const DuringPass kDuringPass[] = {
    {"A removes itself: B waits one pass", 'A', false, 'A', "AC", "BC"},
    {"B removes A (before it): C waits one pass", 'B', false, 'A', "AB", "BC"},
    {"C removes A", 'C', false, 'A', "ABC", "BC"},
    {"A removes C (after it): C is not called", 'A', false, 'C', "AB", "AB"},
    {"A registers D: D is called in the same pass", 'A', true, 'D', "ABCD", "ABCD"},
    {"C registers itself again: nothing changes", 'C', true, 'C', "ABC", "ABC"},
};

TEST(UpdateManagerPass, WalksTheLiveListByIndex) {
    for (const DuringPass& c : kDuringPass) {
        SCOPED_TRACE(c.what);
        engine::World world;
        UpdateManager* manager = UpdateManager::Instance();
        std::string trace;
        Probe a("A", trace), b("B", trace), cc("C", trace), d("D", trace);
        Probe* byName[] = {&a, &b, &cc, &d};
        Probe& actor = *byName[c.actor - 'A'];
        Probe* subject = byName[c.subject - 'A'];
        bool done = false;
        actor.action = [&] {
            if (done) return;
            done = true;
            if (c.registers) {
                manager->Regist(subject);
            } else {
                manager->Remove(subject);
            }
        };
        manager->Regist(&a);
        manager->Regist(&b);
        manager->Regist(&cc);

        manager->Update(UpdateMode::Update);
        EXPECT_EQ(trace, c.firstPass);
        trace.clear();
        manager->Update(UpdateMode::Update);
        EXPECT_EQ(trace, c.secondPass);
    }
}

TEST_F(DispatchTest, FailingRegistrantIsLoggedAndTheOthersStillRun) {
    engine::LogCapture capture;
    Probe a("A", trace);
    Probe b("B", trace);
    a.action = [] { throw std::runtime_error("boom"); };
    manager->Regist(&a);
    manager->Regist(&b);
    Pass();
    Pass();
    EXPECT_EQ(trace, "ABAB");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Exception in GameUpdate: boom"));

    Ticker* ticker = AddOn<Ticker>("Grumpy");
    ticker->action = [] { throw std::runtime_error("grr"); };
    manager->Regist(ticker);
    Pass();
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Exception in GameUpdate on 'Grumpy': grr"));
}

// ---- interval registrations ----

class IntervalTest : public ::testing::Test {
protected:
    // Game time advances in quarter seconds: exact in binary, so boundaries are exact too.
    void StepTo(float time) {
        while (engine::Time::time() < time) world.Step(0.25f);
    }

    engine::World world;
    UpdateManager* manager = UpdateManager::Instance();
    std::string trace;
};

TEST_F(IntervalTest, FirstCallComesStrictlyAfterTheIntervalThenFromTheLastCall) {
    world.Step(10.0f);
    ASSERT_EQ(engine::Time::time(), 10.0f);
    Probe a("A", trace);
    manager->Regist(&a, 0.5f);
    StepTo(12.0f);
    EXPECT_EQ(a.times, (std::vector<float>{10.75f, 11.5f}));
}

TEST_F(IntervalTest, ZeroIntervalIsCalledOncePerValueOfTheClock) {
    world.Step(1.0f);
    Probe a("A", trace);
    manager->Regist(&a, 0.0f);
    manager->Update(UpdateMode::Update);
    EXPECT_EQ(a.calls, 0) << "same clock value as the registration";
    world.Step(0.25f);
    EXPECT_EQ(a.calls, 1);
    manager->Update(UpdateMode::Update);
    EXPECT_EQ(a.calls, 1) << "twice within one frame's clock";
    engine::Time::SetTimeScale(0.0f);
    world.StepFrames(3);
    EXPECT_EQ(a.calls, 1) << "a stopped clock";
    engine::Time::SetTimeScale(1.0f);
    world.Step(0.25f);
    EXPECT_EQ(a.calls, 2);
}

TEST_F(IntervalTest, SecondIntervalRegistrationIsIgnoredWhateverItsInterval) {
    world.Step(10.0f);
    Probe a("A", trace);
    manager->Regist(&a, 1.0f);
    manager->Regist(&a, 0.0f);
    StepTo(11.5f);
    EXPECT_EQ(a.times, (std::vector<float>{11.25f}));
}

TEST_F(IntervalTest, PlainAndIntervalRegistrationsAreIndependent) {
    world.Step(10.0f);
    Probe a("A", trace);
    manager->Regist(&a);
    manager->Regist(&a, 0.5f);
    manager->RemoveSpaceUpdate(&a);
    StepTo(11.0f);
    EXPECT_EQ(a.calls, 4) << "only the plain registration is left";

    Probe b("B", trace);
    manager->Regist(&b);
    manager->Regist(&b, 0.5f);
    manager->Remove(&b);
    StepTo(12.0f);
    EXPECT_EQ(b.times, (std::vector<float>{11.75f}));
}

TEST_F(IntervalTest, EntryThatRemovesItselfLeavesTheNextEntrysTimingAlone) {
    world.Step(10.0f);
    Probe leaver("L", trace);
    Probe stayer("S", trace);
    leaver.action = [&] { manager->RemoveSpaceUpdate(&leaver); };
    manager->Regist(&leaver, 0.5f);
    manager->Regist(&stayer, 0.5f);
    StepTo(11.5f);
    // 10.75: the leaver goes and the stayer, moved into its place, waits for the next pass.
    EXPECT_EQ(leaver.times, (std::vector<float>{10.75f}));
    EXPECT_EQ(stayer.times, (std::vector<float>{11.0f}));
}

TEST_F(IntervalTest, EntryShiftedDuringItsCallStillRecordsTheCall) {
    world.Step(10.0f);
    Probe idle("I", trace);
    Probe shifter("S", trace);
    shifter.action = [&] { manager->RemoveSpaceUpdate(&idle); };
    manager->Regist(&idle, 100.0f);
    manager->Regist(&shifter, 0.5f);
    StepTo(11.5f);
    EXPECT_EQ(shifter.times, (std::vector<float>{10.75f, 11.5f}));
    EXPECT_EQ(idle.calls, 0);
}

TEST_F(IntervalTest, FixedStepReadsTheFixedStepClock) {
    Probe fixed("F", trace);
    Probe late("L", trace);
    manager->Regist(&fixed, UpdateMode::FixedStep);
    manager->Regist(&late, UpdateMode::Late);
    world.Step(0.05f);
    ASSERT_EQ(fixed.times.size(), 2u);
    EXPECT_FLOAT_EQ(fixed.times[0], 0.02f);
    EXPECT_FLOAT_EQ(fixed.times[1], 0.04f);
    EXPECT_EQ(late.times, (std::vector<float>{0.05f}));
}

}  // namespace
}  // namespace update_test
