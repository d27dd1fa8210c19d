// The splash card a player meets at a fresh start: shown over the loading screen, giving way to
// the loading bar and the level, cut short by a tap, and never met by the bot or a headless run.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"
#include "support/WindowFixture.h"

namespace {

using namespace gametest;

// UI/Splash.json: the title 190 below the centre and the bus standing 14 above it.
constexpr Spot kTitle{540, 1150};
constexpr Spot kBus{540, 780};

bool TitleYellow(Rgb c) {
    return c.r > 220 && c.g > 170 && c.g < 225 && c.b < 100;
}
// The loading screen's sky.

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class Splash : public WindowedGameTest {
protected:
    void Start(const std::string& name) { Launch(name); }
    // The card drawn whole: its navy, its title and its bus (two equal pictures a moment apart).
    bool WaitForCard(Image& card, double timeoutSeconds = 20) {
        Image last;
        return WaitFor(
            [&] {
                Image now = Shot();
                const bool whole = SplashOnScreen(now) &&
                                   Count(now, Around(display, kTitle, 150, 30), TitleYellow) > 1500 &&
                                   Count(now, Around(display, kBus, 120, 60), BusPaint) > 3000;
                const bool still = whole && !last.Empty() && MeanDiff(last, now, Whole()) < 0.5;
                last = std::move(now);
                if (still) card = last;
                return still;
            },
            timeoutSeconds);
    }
};

TEST_F(Splash, AFreshStartShowsTheCardThenTheLoadingBarThenTheLevel) {
    Start("splash_fresh");
    Image card;
    ASSERT_TRUE(WaitForCard(card)) << "the splash card is drawn first";
    SavePng(ArtefactPath("e2e_splash.png"), card);
    EXPECT_EQ(Count(card, {0, 0, card.width, card.height / 4}, LoadingSky), 0)
        << "it covers the loading screen";

    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: closed", 20));
    // The loading bar fills after the card, for its 1.5 s.
    EXPECT_TRUE(WaitFor(
        [&] {
            const Image now = Shot();
            return !SplashOnScreen(now) && Count(now, {0, 0, now.width, now.height / 4}, LoadingSky) > 1000;
        },
        10))
        << "the loading screen follows the card";
    ASSERT_TRUE(WaitForLevel()) << "and the level follows the loading bar";
    const Image level = Shot();
    SavePng(ArtefactPath("e2e_splash_level.png"), level);
    EXPECT_FALSE(SplashOnScreen(level));
    const std::string log = Log();
    EXPECT_EQ(log.find("SplashScreen: skipped"), std::string::npos) << "nobody tapped";
    EXPECT_LT(log.find("SplashScreen: shown"), log.find("SplashScreen: closed"));
    EXPECT_TRUE(game->Running());
}

TEST_F(Splash, ATapCutsTheCardShortAndDoesNotStartTheBus) {
    Start("splash_tap");
    Image card;
    ASSERT_TRUE(WaitForCard(card));
    display.Click(display.WindowWidth() / 2, display.WindowHeight() / 2);
    EXPECT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: skipped by a tap", 5));
    EXPECT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: closed", 5));
    EXPECT_TRUE(WaitFor([&] { return !SplashOnScreen(Shot()); }, 5)) << "the card is gone";
    ASSERT_TRUE(WaitForLevel());
    // The tap was the card's: the level waits for its own first touch.
    const Image waiting = Shot();
    Sleep(0.8);
    EXPECT_LT(MeanDiff(waiting, Shot(), Whole()), 1.0) << "the bus waits";
    EXPECT_EQ(Log().find("SplashScreen: shown", Log().find("SplashScreen: closed")), std::string::npos)
        << "shown once";
}

// The bot and headless runs go straight to the loading bar.
TEST(SplashRuns, NeitherTheBotInAWindowNorAHeadlessRunMeetsTheCard) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path bot = FreshDir("splash_bot");
    RunGame({"--autoplay", "--levels", "1", "--frames", "200", "--data-dir", bot.string()}, display.GameEnv(),
            60);
    const std::string botLog = ReadText(bot / "crowdbus.log");
    EXPECT_NE(botLog.find("Window "), std::string::npos) << "it ran in a window";
    EXPECT_EQ(botLog.find("SplashScreen:"), std::string::npos) << botLog;

    const fs::path headless = FreshDir("splash_headless");
    const Result result = RunGame({"--headless", "--frames", "200", "--data-dir", headless.string()}, {}, 60);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("state Play 0"), std::string::npos)
        << "the first level plays by frame 200, as without a splash: " << result.out;
    EXPECT_EQ(ReadText(headless / "crowdbus.log").find("SplashScreen:"), std::string::npos);
    fs::remove_all(bot);
    fs::remove_all(headless);
}

}  // namespace
