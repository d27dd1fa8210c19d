/*
 * Checks the command line parser: argument lists go through ParseOptions, and the tests read the
 * parsed options or the error text from its result. Tables of arguments drive the parameterised
 * tests, with separate tables for input that must parse and input that must be refused. Single
 * tests cover how options combine, how errors are worded and what the usage text names. A blank
 * error is what marks a good parse, so the tables of good input assert that before they look at a
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Options.h"

namespace {

using engine::ParseOptions;

// Arguments that must parse, with the window size they must give. Empty args stand for the
// defaults.
struct WindowOptionCase {
    std::vector<std::string> args;
    int width;
    int height;
};

class WindowSizes : public ::testing::TestWithParam<WindowOptionCase> {};

// A failed parse ends the case at the first check, so the sizes are compared only for arguments
// that were accepted.
TEST_P(WindowSizes, Parse) {
    const auto& c = GetParam();
    const engine::ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, c.width);
    EXPECT_EQ(r.options.windowHeight, c.height);
    // A build without a window refuses --window, so it must know the size was asked for.
    EXPECT_EQ(r.options.windowSizeGiven, !c.args.empty());
}

// With no arguments the size is 540 by 960. The separator may be a capital X, one pixel is the
// smallest side tried, and 16384 is still accepted where the table of errors below has 16385
// refused.
INSTANTIATE_TEST_SUITE_P(Options, WindowSizes,
                         ::testing::Values(WindowOptionCase{{}, 540, 960},
                                           WindowOptionCase{{"--window", "720x1280"}, 720, 1280},
                                           WindowOptionCase{{"--window", "1X1"}, 1, 1},
                                           WindowOptionCase{{"--window", "16384x2"}, 16384, 2}));

class BadWindowOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

// Only asks that some message comes back, so rewording an error does not break these cases.
TEST_P(BadWindowOptions, AreErrors) {
    const engine::ParseResult r = ParseOptions(GetParam());
    EXPECT_NE(r.error, "");
}

// The sizes fail for a missing value, a missing half, a zero or negative side, a third number, a
// side one past 16384 and a stray leading letter. The last case is refused for the combination:
// --headless and --screenshot cannot go together.
INSTANTIATE_TEST_SUITE_P(Options, BadWindowOptions,
                         ::testing::Values(std::vector<std::string>{"--window"},
                                           std::vector<std::string>{"--window", "540"},
                                           std::vector<std::string>{"--window", "540x"},
                                           std::vector<std::string>{"--window", "x960"},
                                           std::vector<std::string>{"--window", "0x960"},
                                           std::vector<std::string>{"--window", "-5x960"},
                                           std::vector<std::string>{"--window", "540x960x2"},
                                           std::vector<std::string>{"--window", "16385x100"},
                                           std::vector<std::string>{"--window", "a540x960"},
                                           std::vector<std::string>{"--screenshot"},
                                           std::vector<std::string>{"--screenshot", ""},
                                           std::vector<std::string>{"--headless", "--screenshot", "a.png"}));

// Gives the options in one call, so a value that swallowed the next option's name, or an option
// that reset another, would show in the fields below.
TEST(Options, ScreenshotWithFramesAndTheOlderOptionsTogether) {
    const engine::ParseResult r =
        ParseOptions({"--screenshot", "out.png", "--frames", "30", "--seed", "7", "--window", "320x480",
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
    // Headless is set by its own flag or by --bench, and neither a screenshot nor autoplay turns
    // it on.
    EXPECT_FALSE(r.options.headless);
}

TEST(Options, UsageNamesTheWindowOptions) {
    const std::string usage = engine::UsageText();
    EXPECT_NE(usage.find("--window WxH"), std::string::npos);
    EXPECT_NE(usage.find("--screenshot FILE"), std::string::npos);
}

}  // namespace

namespace {

// Each option that takes a value reads it the same way from "--name=value" as from "--name value".
struct AttachedValueCase {
    std::vector<std::string> separate;
    std::vector<std::string> attached;
};

class AttachedValues : public ::testing::TestWithParam<AttachedValueCase> {};

// Parses both spellings and compares the results field by field. Both errors are checked first,
// because two failed parses could hold the same untouched options and so look equal.
TEST_P(AttachedValues, ReadAsTheSeparateForm) {
    const engine::ParseResult separate = ParseOptions(GetParam().separate);
    const engine::ParseResult attached = ParseOptions(GetParam().attached);
    ASSERT_EQ(separate.error, "");
    ASSERT_EQ(attached.error, "");
    const engine::Options& a = attached.options;
    const engine::Options& b = separate.options;
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.dataDir, b.dataDir);
    EXPECT_EQ(a.assetsDir, b.assetsDir);
    EXPECT_EQ(a.windowWidth, b.windowWidth);
    EXPECT_EQ(a.windowHeight, b.windowHeight);
    EXPECT_EQ(a.windowSizeGiven, b.windowSizeGiven);
    EXPECT_EQ(a.screenshot, b.screenshot);
    // The value really arrived: every case sets something away from its default.
    const engine::Options defaults;
    // Without this check a parser that ignored both spellings would pass, since two sets of
    // defaults are equal. A new case must therefore change at least one field named here; the
    // window case counts through its width, 320 against 540.
    EXPECT_TRUE(a.frames != defaults.frames || a.seed != defaults.seed || a.levels != defaults.levels ||
                a.dataDir != defaults.dataDir || a.assetsDir != defaults.assetsDir ||
                a.windowWidth != defaults.windowWidth || a.screenshot != defaults.screenshot);
}

// 4294967295 is the largest 32-bit unsigned number, so a seed read through a signed 32-bit type
// would fail. The path with a space shows that a value is taken whole and not split again.
INSTANTIATE_TEST_SUITE_P(
    Options, AttachedValues,
    ::testing::Values(AttachedValueCase{{"--frames", "10"}, {"--frames=10"}},
                      AttachedValueCase{{"--seed", "4294967295"}, {"--seed=4294967295"}},
                      AttachedValueCase{{"--autoplay", "--levels", "3"}, {"--autoplay", "--levels=3"}},
                      AttachedValueCase{{"--data-dir", "/tmp/a b"}, {"--data-dir=/tmp/a b"}},
                      // Only the first equals sign separates; the rest belongs to the value.
                      AttachedValueCase{{"--assets", "x=y"}, {"--assets=x=y"}},
                      AttachedValueCase{{"--window", "320x480"}, {"--window=320x480"}},
                      AttachedValueCase{{"--screenshot", "out.png", "--frames", "3"},
                                        {"--screenshot=out.png", "--frames=3"}}));

class BadOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

// As with the window options, any message will do; the exact wording is checked for a few errors
// in tests of their own.
TEST_P(BadOptions, AreErrors) {
    const engine::ParseResult r = ParseOptions(GetParam());
    EXPECT_NE(r.error, "");
}

// Covers an equals sign with nothing after it, numbers that are negative or have trailing letters,
// flags given a value, names that are unknown or lack their dashes, and a bare pair of dashes.
// --bench with --screenshot is refused just as --headless with --screenshot is; --bench turns
// headless on as well.
INSTANTIATE_TEST_SUITE_P(
    Options, BadOptions,
    ::testing::Values(std::vector<std::string>{"--frames="}, std::vector<std::string>{"--frames=-1"},
                      std::vector<std::string>{"--frames=10x"}, std::vector<std::string>{"--seed="},
                      std::vector<std::string>{"--levels=0"}, std::vector<std::string>{"--data-dir="},
                      std::vector<std::string>{"--assets="}, std::vector<std::string>{"--window=540"},
                      std::vector<std::string>{"--screenshot="}, std::vector<std::string>{"--headless=1"},
                      std::vector<std::string>{"--autoplay=yes"}, std::vector<std::string>{"--version=2"},
                      std::vector<std::string>{"--bench=1"},
                      std::vector<std::string>{"--bench", "--screenshot", "a.png"},
                      std::vector<std::string>{"--help="}, std::vector<std::string>{"--bogus"},
                      std::vector<std::string>{"--bogus=3"}, std::vector<std::string>{"frames=10"},
                      std::vector<std::string>{"--"}));

// An unknown option is quoted whole, value included, while a known flag given a value is named
// without it. The two messages tell a misspelt name from a misused one.
TEST(Options, AnUnknownOptionIsNamedAsWritten) {
    EXPECT_EQ(ParseOptions({"--bogus=3"}).error, "unknown option '--bogus=3'");
    EXPECT_EQ(ParseOptions({"--headless=1"}).error, "option --headless takes no value");
}

// The flag is off by default and can stand beside another flag without an error.
TEST(Options, VersionIsAFlag) {
    EXPECT_FALSE(ParseOptions({}).options.version);
    const engine::ParseResult r = ParseOptions({"--headless", "--version"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.version);
    EXPECT_NE(engine::UsageText().find("--version"), std::string::npos);
}

// Arguments that choose a bot, and what must come of them. There is no field for autoplay itself,
// because the test expects it to be on in each case.
struct BotCase {
    std::vector<std::string> args;
    bool careless;
    int levels;  // what --levels after the bot's name still reads as
};

class BotChoice : public ::testing::TestWithParam<BotCase> {};

// The bot's name is optional after --autoplay, so the parser has to look at the next word and take
// it only if it names a bot. In "--autoplay --levels 2" the next word is an option, so the bot
// stays the good one and levels still reads 2.
TEST_P(BotChoice, NamesTheBotAndLeavesTheNextOptionAlone) {
    const BotCase& c = GetParam();
    const engine::ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.carelessBot, c.careless);
    EXPECT_EQ(r.options.levels, c.levels);
}

// A levels value of -1 is what stays when --levels is not given. Leaving the name out and writing
// good give the same result, and the last case shows that --levels may also come first.
INSTANTIATE_TEST_SUITE_P(Options, BotChoice,
                         ::testing::Values(BotCase{{"--autoplay"}, false, -1},
                                           BotCase{{"--autoplay", "--levels", "2"}, false, 2},
                                           BotCase{{"--autoplay", "careless", "--levels", "2"}, true, 2},
                                           BotCase{{"--autoplay=careless", "--levels=3"}, true, 3},
                                           BotCase{{"--autoplay", "good"}, false, -1},
                                           BotCase{{"--autoplay=good"}, false, -1},
                                           BotCase{{"--levels", "4", "--autoplay", "careless"}, true, 4}));

// After an equals sign the word can only be a bot's name, so a wrong one is reported as such. As a
// separate word it is left for the next turn of the parser and fails there as an unknown option.
TEST(Options, AnUnknownBotIsAnErrorAndTheUsageNamesTheCarelessOne) {
    EXPECT_EQ(ParseOptions({"--autoplay=sloppy"}).error, "--autoplay takes good or careless, not 'sloppy'");
    // A word that is not a bot's name is not taken as one.
    EXPECT_EQ(ParseOptions({"--autoplay", "sloppy"}).error, "unknown option 'sloppy'");
    EXPECT_NE(engine::UsageText().find("careless"), std::string::npos);
}

// --bench alone must switch on both headless and autoplay, but giving those two by hand must not
// switch on bench.
TEST(Options, BenchPlaysHeadlessAndOtherwiseStaysOff) {
    const engine::Options plain = ParseOptions({"--autoplay", "--headless"}).options;
    EXPECT_FALSE(plain.bench);
    const engine::ParseResult r = ParseOptions({"--bench", "--levels", "2"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.bench);
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.levels, 2);
    EXPECT_NE(engine::UsageText().find("--bench"), std::string::npos);
}

}  // namespace

// This test stands outside the unnamed namespaces, yet finds ParseOptions through the
// using-declaration above, because names in an unnamed namespace are visible in the scope around
// it. Both ways of attaching a value are mixed in one call.
TEST(Options, ServicesOptionsAreReadAndRangeChecked) {
    const engine::ParseResult r =
        ParseOptions({"--ads", "fail-load", "--ad-load-seconds=0.25", "--ad-countdown", "3", "--collector",
                      "http://127.0.0.1:8080", "--events"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.ads, "fail-load");
    // 0.25 has an exact binary form, so reading it adds no rounding of its own.
    EXPECT_DOUBLE_EQ(r.options.adLoadSeconds, 0.25);
    EXPECT_DOUBLE_EQ(r.options.adCountdown, 3);
    EXPECT_EQ(r.options.collector, "http://127.0.0.1:8080");
    EXPECT_TRUE(r.options.events);
    const engine::Options defaults = ParseOptions({}).options;
    EXPECT_EQ(defaults.ads, "on");
    EXPECT_TRUE(defaults.collector.empty());
    // The value nan needs a refusal of its own: it compares neither below nor above a limit, so a
    // plain range check written as two rejections would let it through. The collector address must
    // have an accepted scheme; http passes above and ftp does not.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--ads", "maybe"}, std::vector<std::string>{"--ad-countdown", "-1"},
          std::vector<std::string>{"--ad-load-seconds", "601"},
          std::vector<std::string>{"--ad-countdown", "nan"},
          std::vector<std::string>{"--collector", "ftp://x"}, std::vector<std::string>{"--events=1"}}) {
        EXPECT_NE(ParseOptions(bad).error, "") << bad[0] << " " << bad[1];
    }
}
namespace {

// Arguments that must parse and the scale they must give.
struct RenderScaleCase {
    std::vector<std::string> args;
    float scale;  // 0: the renderer chooses
};

class RenderScales : public ::testing::TestWithParam<RenderScaleCase> {};

TEST_P(RenderScales, Parse) {
    const engine::ParseResult r = ParseOptions(GetParam().args);
    ASSERT_EQ(r.error, "");
    EXPECT_FLOAT_EQ(r.options.renderScale, GetParam().scale);
}

// 0.25 and 1 are accepted while 0.2 and 1.01 are refused below, so the range takes in both of its
// ends.
INSTANTIATE_TEST_SUITE_P(Options, RenderScales,
                         ::testing::Values(RenderScaleCase{{}, 0.0f},
                                           RenderScaleCase{{"--render-scale", "1"}, 1.0f},
                                           RenderScaleCase{{"--render-scale=0.25"}, 0.25f},
                                           RenderScaleCase{{"--render-scale", "0.75"}, 0.75f}));

class BadRenderScales : public ::testing::TestWithParam<std::string> {};

// The message must name the option and quote the value as it was typed, so 1.01 has to appear as
// '1.01' and not as a reformatted number.
TEST_P(BadRenderScales, AreErrorsThatNameTheValue) {
    const engine::ParseResult r = ParseOptions({"--render-scale", GetParam()});
    EXPECT_NE(r.error.find("--render-scale"), std::string::npos);
    EXPECT_NE(r.error.find("'" + GetParam() + "'"), std::string::npos);
}

// Zero is refused when typed, although it is what the field holds when the option is absent; a
// user cannot ask for the renderer's own choice by writing 0. The values nan and inf parse as
// numbers in the standard library, so they need refusing by range.
INSTANTIATE_TEST_SUITE_P(Options, BadRenderScales,
                         ::testing::Values("0", "0.2", "1.01", "2", "-0.5", "nan", "inf", "0.5x", "",
                                           "half"));

// Like the other flags it is off by default and takes no value. The usage check also covers
// --render-scale, with its placeholder.
TEST(Options, FpsLogIsAFlag) {
    EXPECT_FALSE(ParseOptions({}).options.fpsLog);
    EXPECT_TRUE(ParseOptions({"--fps-log"}).options.fpsLog);
    EXPECT_NE(ParseOptions({"--fps-log=1"}).error, "");
    const std::string usage = engine::UsageText();
    EXPECT_NE(usage.find("--fps-log"), std::string::npos);
    EXPECT_NE(usage.find("--render-scale S"), std::string::npos);
}

}  // namespace
