#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/config/CellValue.h"
#include "framework/config/ReflectionHelp.h"
#include "platform/core/Errors.h"

namespace config_test {
namespace {

TEST(ConvertToTest, NumbersBecomeIntegersRoundingHalfToEven) {
    const std::pair<double, int> cases[] = {
        {2.5, 2},   {3.5, 4},    {0.5, 0},    {1.5, 2}, {-2.5, -2},
        {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {7, 7},   {-0.4, 0},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Number(number)), expected) << number;
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::int64_t>(CellValue::Number(4.5)), 4);
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::uint8_t>(CellValue::Number(254.5)), 254);
}

TEST(ConvertToTest, IntegersOutsideTheTargetRangeFail) {
    const std::vector<CellValue> tooBig{CellValue::Number(2147483647.5 + 1), CellValue::Number(1e300),
                                        CellValue::Text("2147483648")};
    for (const CellValue& value : tooBig)
        EXPECT_THROW(ReflectionHelp::ConvertTo<int>(value), engine::ArgumentError) << value.ToText();
    EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Number(2147483647.4)), 2147483647);
    EXPECT_THROW(ReflectionHelp::ConvertTo<std::uint8_t>(CellValue::Number(256)), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<unsigned>(CellValue::Number(-1)), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<unsigned>(CellValue::Text("-3")), engine::ArgumentError);
    EXPECT_EQ(ReflectionHelp::ConvertTo<unsigned>(CellValue::Text("-0")), 0u);
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::uint64_t>(CellValue::Text("18446744073709551615")), UINT64_MAX);
}

TEST(ConvertToTest, TextIsParsedForTheTargetType) {
    EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Text(" 42 ")), 42);
    EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Text("+7")), 7);
    EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Text("-7")), -7);
    EXPECT_FLOAT_EQ(ReflectionHelp::ConvertTo<float>(CellValue::Text("2.5")), 2.5f);
    EXPECT_DOUBLE_EQ(ReflectionHelp::ConvertTo<double>(CellValue::Text("1e3")), 1000.0);
    EXPECT_TRUE(ReflectionHelp::ConvertTo<bool>(CellValue::Text("TRUE")));
    EXPECT_FALSE(ReflectionHelp::ConvertTo<bool>(CellValue::Text(" false ")));
    // Integers are written as integers: a fraction or an exponent in text is not one.
    for (const char* bad : {"2.5", "1e3", "abc", "", "  ", "+-1", "12abc"})
        EXPECT_THROW(ReflectionHelp::ConvertTo<int>(CellValue::Text(bad)), engine::ArgumentError)
            << '"' << bad << '"';
    for (const char* bad : {"yes", "1", ""})
        EXPECT_THROW(ReflectionHelp::ConvertTo<bool>(CellValue::Text(bad)), engine::ArgumentError)
            << '"' << bad << '"';
    EXPECT_THROW(ReflectionHelp::ConvertTo<float>(CellValue::Text("2,5")), engine::ArgumentError);
}

TEST(ConvertToTest, BooleansAndNumbersConvertBetweenEachOther) {
    EXPECT_EQ(ReflectionHelp::ConvertTo<int>(CellValue::Boolean(true)), 1);
    EXPECT_EQ(ReflectionHelp::ConvertTo<float>(CellValue::Boolean(false)), 0.0f);
    EXPECT_TRUE(ReflectionHelp::ConvertTo<bool>(CellValue::Number(0.25)));
    EXPECT_FALSE(ReflectionHelp::ConvertTo<bool>(CellValue::Number(0)));
    EXPECT_FLOAT_EQ(ReflectionHelp::ConvertTo<float>(CellValue::Number(0.1)), 0.1f);
}

TEST(ConvertToTest, AnythingBecomesText) {
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(2.5)), "2.5");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(100)), "100");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(0.1)), "0.1");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(-0.0)), "-0");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(13800138000)), "13800138000");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Number(1e20)), "1e+20");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Boolean(true)), "True");
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::string>(CellValue::Text("移动朝向")), "移动朝向");
}

TEST(ConvertToTest, AnEmptyValueConvertsToNothing) {
    const CellValue empty;
    EXPECT_THROW(ReflectionHelp::ConvertTo<int>(empty), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<unsigned>(empty), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<float>(empty), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<bool>(empty), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<std::string>(empty), engine::ArgumentError);
    EXPECT_THROW(ReflectionHelp::ConvertTo<std::optional<int>>(empty), engine::ArgumentError);
}

TEST(ConvertToTest, AnOptionalConvertsAsItsUnderlyingType) {
    const std::optional<int> level = ReflectionHelp::ConvertTo<std::optional<int>>(CellValue::Number(3.5));
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(*level, 4);
    EXPECT_EQ(ReflectionHelp::ConvertTo<std::optional<std::string>>(CellValue::Text("x")),
              std::optional<std::string>("x"));
}

TEST(ConvertToTest, OtherClassTemplatesFailWithTheInvalidCastText) {
    try {
        ReflectionHelp::ConvertTo<std::vector<int>>(CellValue::Number(1));
        FAIL() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid cast from type \"double\" to type \"std::vector<int>\".");
    }
    try {
        ReflectionHelp::ConvertTo<std::vector<std::string>>(CellValue::Text("a"));
        FAIL() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Invalid cast from type \"std::string\" to type \"std::vector<", 0),
            0u)
            << e.what();
    }
}

}  // namespace
}  // namespace config_test
