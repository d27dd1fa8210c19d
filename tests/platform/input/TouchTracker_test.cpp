#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Touch;
using engine::TouchPhase;
using engine::TouchTracker;
using engine::Vector2;

constexpr int kMouse = TouchTracker::kMouseFinger;

struct Notice {
    enum Kind { Down, Move, Up } kind;
    int finger;
    Vector2 at{0, 0};
};

struct Expected {
    int finger;
    TouchPhase phase;
    Vector2 position;
    Vector2 delta{0, 0};
};

// What happens before one Update, and the list it must give.
struct Frame {
    std::vector<Notice> notices;
    std::vector<Expected> touches;
};

struct Case {
    std::string name;
    std::vector<Frame> frames;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

const char* PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

Notice Down(int finger, Vector2 at) {
    return {Notice::Down, finger, at};
}
Notice Move(int finger, Vector2 at) {
    return {Notice::Move, finger, at};
}
Notice Up(int finger) {
    return {Notice::Up, finger};
}

constexpr TouchPhase B = TouchPhase::Began;
constexpr TouchPhase M = TouchPhase::Moved;
constexpr TouchPhase S = TouchPhase::Stationary;
constexpr TouchPhase E = TouchPhase::Ended;

const Case kCases[] = {
    {"PressHoldMoveRelease",
     {{{Down(kMouse, {10, 20})}, {{kMouse, B, {10, 20}}}},
      {{}, {{kMouse, S, {10, 20}}}},
      {{Move(kMouse, {15, 18})}, {{kMouse, M, {15, 18}, {5, -2}}}},
      {{}, {{kMouse, S, {15, 18}}}},
      {{Up(kMouse)}, {{kMouse, E, {15, 18}}}},
      {{}, {}}}},
    {"DownAndUpInOneFrameShowTheBeginningFirst",
     {{{Down(kMouse, {3, 4}), Up(kMouse)}, {{kMouse, B, {3, 4}}}}, {{}, {{kMouse, E, {3, 4}}}}, {{}, {}}}},
    {"DownMoveUpInOneFrameKeepsTheMoveOnTheBeginning",
     {{{Down(kMouse, {0, 0}), Move(kMouse, {6, 8}), Up(kMouse)}, {{kMouse, B, {6, 8}, {6, 8}}}},
      {{}, {{kMouse, E, {6, 8}}}},
      {{}, {}}}},
    {"MovesInOneFrameAddUp",
     {{{Down(kMouse, {0, 0})}, {{kMouse, B, {0, 0}}}},
      {{Move(kMouse, {4, 0}), Move(kMouse, {4, 9})}, {{kMouse, M, {4, 9}, {4, 9}}}},
      {{}, {{kMouse, S, {4, 9}}}}}},
    {"AMoveToTheSameSpotIsStillAMove",
     {{{Down(kMouse, {7, 7})}, {{kMouse, B, {7, 7}}}},
      {{Move(kMouse, {7, 7})}, {{kMouse, M, {7, 7}}}},
      {{}, {{kMouse, S, {7, 7}}}}}},
    {"AMoveAfterTheUpDoesNotRaiseTheFinger",
     {{{Down(kMouse, {1, 1})}, {{kMouse, B, {1, 1}}}},
      {{Up(kMouse), Move(kMouse, {9, 9})}, {{kMouse, E, {1, 1}}}},
      {{}, {}}}},
    {"TwoFingersKeepTheirOrderAndPhasesApart",
     {{{Down(kMouse, {10, 10})}, {{kMouse, B, {10, 10}}}},
      {{Down(1, {50, 50})}, {{kMouse, S, {10, 10}}, {1, B, {50, 50}}}},
      {{Move(1, {55, 50}), Up(kMouse)}, {{kMouse, E, {10, 10}}, {1, M, {55, 50}, {5, 0}}}},
      {{}, {{1, S, {55, 50}}}},
      {{Down(kMouse, {20, 20})}, {{1, S, {55, 50}}, {kMouse, B, {20, 20}}}}}},
    {"TwoFingersDownAndUpInOneFrame",
     {{{Down(2, {1, 2}), Down(3, {3, 4}), Up(3), Up(2)}, {{2, B, {1, 2}}, {3, B, {3, 4}}}},
      {{}, {{2, E, {1, 2}}, {3, E, {3, 4}}}},
      {{}, {}}}},
    {"ASecondDownOfAHeldFingerIsIgnored",
     {{{Down(kMouse, {1, 1})}, {{kMouse, B, {1, 1}}}}, {{Down(kMouse, {8, 8})}, {{kMouse, S, {1, 1}}}}}},
    {"MovesAndUpsOfUnknownFingersAreIgnored",
     {{{Move(4, {1, 1}), Up(5)}, {}}, {{Down(4, {2, 2}), Move(6, {3, 3})}, {{4, B, {2, 2}}}}}},
    {"ADownInTheFrameOfTheUpIsDropped",
     {{{Down(kMouse, {1, 1})}, {{kMouse, B, {1, 1}}}},
      {{Up(kMouse), Down(kMouse, {5, 5})}, {{kMouse, E, {1, 1}}}},
      {{}, {}}}},
    {"ADownWhileTheDelayedUpIsPendingIsDropped",
     {{{Down(kMouse, {1, 1}), Up(kMouse)}, {{kMouse, B, {1, 1}}}},
      {{Down(kMouse, {5, 5})}, {{kMouse, E, {1, 1}}}},
      {{}, {}}}},
};

class TouchTrackerTable : public ::testing::TestWithParam<Case> {};

TEST_P(TouchTrackerTable, GivesThePhasesOfEachFrame) {
    TouchTracker tracker;
    std::vector<Touch> touches;
    int number = 0;
    for (const Frame& frame : GetParam().frames) {
        SCOPED_TRACE(::testing::Message() << "frame " << ++number);
        for (const Notice& n : frame.notices) {
            switch (n.kind) {
                case Notice::Down:
                    tracker.Down(n.finger, n.at);
                    break;
                case Notice::Move:
                    tracker.Move(n.finger, n.at);
                    break;
                case Notice::Up:
                    tracker.Up(n.finger);
                    break;
            }
        }
        tracker.Update(touches);
        ASSERT_EQ(touches.size(), frame.touches.size());
        for (std::size_t i = 0; i < touches.size(); ++i) {
            const Expected& e = frame.touches[i];
            SCOPED_TRACE(::testing::Message() << "touch " << i);
            EXPECT_EQ(touches[i].fingerId, e.finger);
            EXPECT_STREQ(PhaseName(touches[i].phase), PhaseName(e.phase));
            EXPECT_EQ(touches[i].position, e.position);
            EXPECT_EQ(touches[i].deltaPosition, e.delta);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TouchTrackerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(TouchTracker, TheMouseIsFingerZero) {
    EXPECT_EQ(TouchTracker::kMouseFinger, 0);
}

// The list belongs to the caller: fingers another tracker put down carry on, and a list emptied
// from outside forgets them.
TEST(TouchTracker, WorksOnTheListItIsGiven) {
    TouchTracker first;
    TouchTracker second;
    std::vector<Touch> touches;
    first.Down(kMouse, {1, 1});
    first.Update(touches);
    second.Update(touches);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Stationary);
    second.Up(kMouse);
    second.Update(touches);
    EXPECT_EQ(touches[0].phase, TouchPhase::Ended);

    touches.clear();
    first.Move(kMouse, {2, 2});
    first.Update(touches);
    EXPECT_TRUE(touches.empty());
}

TEST(TouchTracker, ACanceledTouchDropsOutLikeAnEndedOne) {
    TouchTracker tracker;
    std::vector<Touch> touches{{7, {1, 1}, {0, 0}, TouchPhase::Canceled},
                               {8, {2, 2}, {3, 3}, TouchPhase::Moved}};
    tracker.Update(touches);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 8);
    EXPECT_EQ(touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(touches[0].deltaPosition, Vector2(0, 0));
}

}  // namespace
