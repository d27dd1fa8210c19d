#include "framework/config/FloatRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "support/TestTypes.h"

namespace config_test {

// Carries a range the way the bus body and passenger groups do.
class RangeHolder : public engine::Component {
public:
    FloatRange widthRange;
};

}  // namespace config_test

CROWDBUS_REGISTER_COMPONENT(config_test::RangeHolder, CROWDBUS_FIELD(config_test::RangeHolder, widthRange))
CROWDBUS_TEST_TYPES(config_test::RangeHolder)

namespace config_test {
namespace {

struct ClampCase {
    float min;
    float max;
    float written;
    float stored;
};

TEST(FloatRangeTest, WritingClampsIntoTheBounds) {
    engine::World world;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ClampCase cases[] = {
        {1, 3, 5, 3},   {1, 3, 0, 1},    {1, 3, 2, 2},   {1, 3, 1, 1},    {1, 3, 3, 3},
        {1, 3, inf, 3}, {1, 3, -inf, 1}, {1, 3, nan, 1}, {-2, -1, 0, -1}, {0.5f, 0.5f, 9, 0.5f},
    };
    for (const ClampCase& c : cases) {
        FloatRange range{c.min, c.max, 0};
        range.SetValue(c.written);
        EXPECT_EQ(range.Value(), c.stored) << "[" << c.min << ", " << c.max << "] <- " << c.written;
        EXPECT_EQ(range.value, c.stored);
    }
}

TEST(FloatRangeTest, RandomValueStaysWithinBothBoundsAndReachesAcrossThem) {
    engine::World world;
    engine::Random::InitState(1234);
    const FloatRange range{1, 3, 2};
    float lowest = 3;
    float highest = 1;
    for (int i = 0; i < 5000; ++i) {
        const float v = range.RandomValue();
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Uniform over the whole range, not stuck near one end.
    EXPECT_LT(lowest, 1.01f);
    EXPECT_GT(highest, 2.99f);
    EXPECT_EQ(range.value, 2.0f) << "picking does not change the value";
}

TEST(FloatRangeTest, RandomValueOfAPointRangeIsThePointAndFollowsTheSeed) {
    engine::World world;
    const FloatRange point{4, 4, 0};
    EXPECT_EQ(point.RandomValue(), 4.0f);

    const FloatRange range{-1, 1, 0};
    engine::Random::InitState(99);
    const float a = range.RandomValue();
    const float b = range.RandomValue();
    engine::Random::InitState(99);
    EXPECT_EQ(range.RandomValue(), a);
    EXPECT_EQ(range.RandomValue(), b);
}

TEST(FloatRangeTest, TemplatesWriteItAsAStructOfThreeNumbers) {
    engine::World world;
    engine::GameObject* root = engine::Resources::TemplateFromJson(
        nlohmann::json::parse(R"({"name": "Bus", "components": [{"type": "config_test::RangeHolder",
                                  "widthRange": {"min": 0.5, "max": 2, "value": 1.5}}]})"),
        "range-test");
    ASSERT_NE(root, nullptr);
    const auto* holder = root->GetComponent<RangeHolder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->widthRange.min, 0.5f);
    EXPECT_EQ(holder->widthRange.max, 2.0f);
    EXPECT_EQ(holder->widthRange.Value(), 1.5f);
}

TEST(FloatRangeTest, AnUnknownKeyInsideTheRangeIsAContentError) {
    engine::World world;
    engine::LogCapture capture;
    engine::GameObject* root = engine::Resources::TemplateFromJson(
        nlohmann::json::parse(R"({"name": "Bus", "components": [{"type": "config_test::RangeHolder",
                                  "widthRange": {"min": 0, "maximum": 1}}]})"),
        "range-typo");
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "range-typo"));
}

}  // namespace
}  // namespace config_test
