#include "fx/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "AnimTestSupport.h"
#include "fx/anim/PunchSelf.h"

namespace animtest {
namespace {

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float at;
    float expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

class CurveEvaluation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluation, GivesTheValueAtATime) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.at), c.expected, 1e-5f);
}

const AnimationCurve kLine = AnimationCurve::Linear(0, 0, 1, 1);
const AnimationCurve kEase = AnimationCurve::EaseInOut(0, 0, 1, 1);
// Up to 1 at 0.5, back down to 0 at 1, through three keys.
const AnimationCurve kHill{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};

INSTANTIATE_TEST_SUITE_P(
    Curves, CurveEvaluation,
    ::testing::Values(CurveCase{"EmptyIsZero", AnimationCurve{}, 0.3f, 0},
                      CurveCase{"OneKeyHoldsItsValue", AnimationCurve{{{0.5f, 0.7f, 0, 0}}}, 0.1f, 0.7f},
                      CurveCase{"LineAtAQuarter", kLine, 0.25f, 0.25f},
                      CurveCase{"LineHoldsBeforeItsStart", kLine, -0.2f, 0},
                      CurveCase{"LineHoldsAfterItsEnd", kLine, 1.3f, 1},
                      CurveCase{"EaseIsHalfWayAtTheMiddle", kEase, 0.5f, 0.5f},
                      CurveCase{"EaseStartsSlowly", kEase, 0.25f, 0.15625f},
                      CurveCase{"HillPeaksAtItsMiddleKey", kHill, 0.5f, 1},
                      CurveCase{"HillComesDownAgain", kHill, 0.75f, 0.5f},
                      CurveCase{"LineWithStretchedTime", AnimationCurve::Linear(0, 2, 4, 0), 1, 1.5f},
                      // Keys out of order must not read memory out of range or invent a value.
                      CurveCase{"UnorderedKeysHoldTheLastValue",
                                AnimationCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 3, 0, 0}}}, 1.5f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

class CurveContent : public AnimTest {};

TEST_F(CurveContent, KeysAndTangentsComeFromTheTemplate) {
    engine::GameObject* go = Spawn(R"({"name": "Icon", "components": [{"type": "PunchSelf", "auto": false,
        "punchCurve": {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1, "inTangent": 0}]}}]})");
    ASSERT_NE(go, nullptr);
    const auto* punch = go->GetComponent<PunchSelf>();
    ASSERT_NE(punch, nullptr);
    ASSERT_EQ(punch->punchCurve.keys.size(), 2u);
    EXPECT_EQ(punch->punchCurve.keys[0].outTangent, 2);
    // Leaving at slope 2 and landing flat: above the straight line on the way.
    EXPECT_GT(punch->punchCurve.Evaluate(0.25f), 0.25f);
    EXPECT_NEAR(punch->punchCurve.Evaluate(1), 1, 1e-6f);
}

}  // namespace
}  // namespace animtest
