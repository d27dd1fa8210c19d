#include "fx/BezierTween.h"

#include <gtest/gtest.h>

#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"

namespace {

struct FlightCase {
    const char* name;
    float duration;
    int index;
    int arrivalFrame;  // the frame whose update lands the icon, counted from 1
};

void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << c.name;
}

class BezierTweenTest : public ::testing::TestWithParam<FlightCase> {
protected:
    void SetUp() override {
        engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
        MOLVE::Manager::UpdateManager::Instance();
    }
    engine::World world;
};

}  // namespace

TEST_P(BezierTweenTest, TheIconArrivesOnceAtItsTargetAndGoesBackToThePool) {
    const FlightCase& c = GetParam();
    auto* icon = MOLVE::Manager::ObjectPool::Instance()->Instantiate<BezierTween>("Prefabs/MoneyTween");
    ASSERT_NE(icon, nullptr);
    int arrivals = 0;
    const engine::Vector3 target{300, 40, 0};
    icon->Move(
        c.index, {0, 0, 0}, {100, 200, 0}, target, -1, [&] { ++arrivals; }, c.duration);
    world.StepFrames(c.arrivalFrame - 1);
    EXPECT_EQ(arrivals, 0) << "arrived early";
    world.StepFrames(1);
    EXPECT_EQ(arrivals, 1);
    world.StepFrames(60);
    EXPECT_EQ(arrivals, 1) << "an arrival is heard once";
    // It shrank where it ended (the target itself when there was no flight) and went back.
    if (c.duration <= 0) {
        EXPECT_EQ(icon->transform().Position(), target);
    }
    EXPECT_FALSE(icon->gameObject().ActiveSelf());
}

// 1/60 s frames: a 0.5 s flight at speed 1 lands on its 30th update, at speed 1.5 (index 5) on its 20th.
INSTANTIATE_TEST_SUITE_P(Durations, BezierTweenTest,
                         ::testing::Values(FlightCase{"ZeroLength", 0.0f, 0, 1},
                                           FlightCase{"Negative", -0.5f, 3, 1},
                                           FlightCase{"HalfSecond", 0.5f, 0, 30},
                                           FlightCase{"HalfSecondFast", 0.5f, 5, 20}),
                         [](const auto& info) { return std::string(info.param.name); });
