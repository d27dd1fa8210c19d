#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Options.h"

namespace {

using engine::ParseOptions;

struct WindowOptionCase {
    std::vector<std::string> args;
    int width;
    int height;
};

class WindowSizes : public ::testing::TestWithParam<WindowOptionCase> {};

TEST_P(WindowSizes, Parse) {
    const auto& c = GetParam();
    const engine::ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, c.width);
    EXPECT_EQ(r.options.windowHeight, c.height);
}

INSTANTIATE_TEST_SUITE_P(Options, WindowSizes,
                         ::testing::Values(WindowOptionCase{{}, 540, 960}, WindowOptionCase{{"--window", "720x1280"}, 720, 1280},
                                           WindowOptionCase{{"--window", "1X1"}, 1, 1},
                                           WindowOptionCase{{"--window", "16384x2"}, 16384, 2}));

class BadWindowOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadWindowOptions, AreErrors) {
    const engine::ParseResult r = ParseOptions(GetParam());
    EXPECT_NE(r.error, "");
}

INSTANTIATE_TEST_SUITE_P(Options, BadWindowOptions,
                         ::testing::Values(std::vector<std::string>{"--window"}, std::vector<std::string>{"--window", "540"},
                                           std::vector<std::string>{"--window", "540x"}, std::vector<std::string>{"--window", "x960"},
                                           std::vector<std::string>{"--window", "0x960"}, std::vector<std::string>{"--window", "-5x960"},
                                           std::vector<std::string>{"--window", "540x960x2"},
                                           std::vector<std::string>{"--window", "16385x100"},
                                           std::vector<std::string>{"--window", "a540x960"},
                                           std::vector<std::string>{"--screenshot"}, std::vector<std::string>{"--screenshot", ""},
                                           std::vector<std::string>{"--headless", "--screenshot", "a.png"}));

TEST(Options, ScreenshotWithFramesAndTheOlderOptionsTogether) {
    const engine::ParseResult r = ParseOptions({"--screenshot", "out.png", "--frames", "30", "--seed", "7", "--window", "320x480",
                                                "--autoplay", "--levels", "2", "--data-dir", "d", "--assets", "a"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.screenshot, "out.png");
    EXPECT_EQ(r.options.frames, 30);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_EQ(r.options.windowWidth, 320);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.levels, 2);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.assetsDir, "a");
    EXPECT_FALSE(r.options.headless);
}

TEST(Options, UsageNamesTheWindowOptions) {
    const std::string usage = engine::UsageText();
    EXPECT_NE(usage.find("--window WxH"), std::string::npos);
    EXPECT_NE(usage.find("--screenshot FILE"), std::string::npos);
}

}  // namespace
