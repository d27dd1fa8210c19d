// The end-of-level interstitial in a window: a level played by hand with the mouse, its reward
// collected, the test ad over the game, closed with its button.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;
namespace fs = std::filesystem;

// Interface reference units (1080 x 1920 from the top-left), from the templates in assets/Resources/UI.
constexpr Spot kRoadAhead{540, 760};      // open road ahead of the bus, clear of the buttons
constexpr Spot kCollect{540, 1270};       // Complete.json: GetBtn, 310 below the centre
constexpr Spot kCollectGreen{330, 1270};  // GetBtn, left of its label
constexpr Spot kBadge{300, 480};          // TestAd.json: Card/Badge, left of its label
constexpr Spot kCardBody{540, 1300};      // TestAd.json: Card, between its text and the countdown
constexpr Spot kClose{970, 150};          // TestAd.json: Close, at the top right

Rgb At(const VirtualDisplay& d, const Image& shot, Spot s) {
    return shot.At(s.x * d.WindowWidth() / 1080, s.y * d.WindowHeight() / 1920);
}
void ClickAt(VirtualDisplay& d, Spot s) {
    d.Click(s.x * d.WindowWidth() / 1080, s.y * d.WindowHeight() / 1920);
}
bool Near(Rgb c, int r, int g, int b, int tolerance = 40) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
// The strip above the card: the paused game under the cover.
bool SameStrip(const Image& a, const Image& b) {
    if (a.Empty() || b.Empty() || a.width != b.width) return false;
    for (int y = 0; y < a.height / 12; ++y)
        for (int x = 0; x < a.width / 2; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

TEST(Ads, ACollectedRewardShowsTheTestAdOverThePausedGameUntilClosed) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path data = FreshDir("ads-window");
    const fs::path log = data / "crowdbus.log";
    {
        // The tutorial's spotlight would hold the next level's first touch; this is about the ad.
        std::ofstream(data / "prefs.json")
            << R"({"format": "crowdbus-kvstore", "version": 1, "values": {"GuideIndexKey": )"
               R"({"type": "int", "value": 4}}})";
    }
    GameProcess game({"--ad-countdown", "2", "--data-dir", data.string()}, display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game.Pid())) << game.Err();
    // The splash card goes first.
    ASSERT_TRUE(WaitForText(log, "SplashScreen: closed", 20));
    // Past the loading bar; the first touch releases the bus, which drives the level to its end.
    ASSERT_FALSE(WaitingLevelShot(display).Empty()) << "no level in view";
    ClickAt(display, kRoadAhead);
    const bool collectShown =
        WaitFor([&] { return Near(At(display, display.WindowShot(), kCollectGreen), 0x22, 0xA4, 0x47); }, 60);
    SavePng(ArtefactPath("e2e_test_ad_collect.png"), display.WindowShot());
    ASSERT_TRUE(collectShown) << ReadText(log);
    // The panel comes in with a tween; a click before it has settled can miss the button, and a
    // loaded machine draws that tween for far longer.
    const Region button = Around(display, kCollect, 120, 40);
    ASSERT_FALSE(
        SettledShot(
            display, [&](const Image& a, const Image& b) { return MeanDiff(a, b, button) < 0.5; }, 20)
            .Empty())
        << "the complete panel never held still";
    ClickAt(display, kCollect);

    ASSERT_TRUE(WaitForText(log, "Loading ad Interstitial_Android from an end of level event", 20))
        << ReadText(log);
    ASSERT_TRUE(WaitForText(log, "Test ad: showing Interstitial_Android", 20)) << ReadText(log);
    // Faded in: the card is there and the picture around it holds still.
    const bool cardShown = WaitFor(
        [&] {
            const Image shot = display.WindowShot();
            return Near(At(display, shot, kBadge), 0xFF, 0x8A, 0x3D) &&
                   Near(At(display, shot, kCardBody), 0xFF, 0xF6, 0xE5);
        },
        20);
    const Image card = SettledShot(display, SameStrip, 20);
    SavePng(ArtefactPath("e2e_test_ad.png"), display.WindowShot());
    ASSERT_TRUE(cardShown) << "no orange \"Test ad\" badge on its card: e2e_test_ad.png";
    ASSERT_FALSE(card.Empty()) << "the picture under the ad never held still";

    // Under the ad nothing moves, and a click on the game does not reach it.
    ClickAt(display, kRoadAhead);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const Image later = display.WindowShot();
    EXPECT_TRUE(SameStrip(card, later)) << "the game moved under the ad";
    EXPECT_EQ(ReadText(log).find("Test ad: closed"), std::string::npos)
        << "closed before its button was pressed";

    // The close button comes once the countdown is over; until then a click on its place does nothing.
    const bool closed = WaitFor(
        [&] {
            ClickAt(display, kClose);
            return WaitForText(log, "Test ad: closed Interstitial_Android [COMPLETED]", 0.5);
        },
        20);
    SavePng(ArtefactPath("e2e_test_ad_close.png"), display.WindowShot());
    ASSERT_TRUE(closed) << ReadText(log);
    Image after;
    const bool gone = WaitFor(
        [&] {
            after = display.WindowShot();
            return !Near(At(display, after, kBadge), 0xFF, 0x8A, 0x3D);
        },
        10);
    after = SettledShot(display, SameStrip, 20);
    SavePng(ArtefactPath("e2e_test_ad_after.png"), display.WindowShot());
    EXPECT_TRUE(gone) << "the ad stayed: e2e_test_ad_after.png";
    ASSERT_FALSE(after.Empty()) << "the picture after the ad never held still";
    // The game goes on: the next level's first touch releases its bus.
    ClickAt(display, kRoadAhead);
    EXPECT_TRUE(WaitFor([&] { return !SameStrip(after, display.WindowShot()); }, 15))
        << "the game did not go on after the ad";
    ASSERT_TRUE(game.Running());
    game.Stop();
    fs::remove_all(data);
}

TEST(Ads, ForcedFailuresAreLoggedAndTheLevelsGoOnAsWithoutAds) {
    struct Case {
        const char* mode;
        const char* line;
    };
    for (const Case c : {Case{"off", "LinuxPlayer is not supported by Advertisement"},
                         Case{"fail-init", "Init Failed: [INTERNAL_ERROR]"},
                         Case{"fail-load", "Error loading Ad Unit: Interstitial_Android - NO_FILL"},
                         Case{"fail-show", "Error showing Ad Unit Interstitial_Android: INTERNAL_ERROR"}}) {
        const fs::path data = FreshDir(std::string("ads-") + c.mode);
        const Result r = RunGame({"--headless", "--autoplay", "--levels", "2", "--seed", "3", "--ads", c.mode,
                                  "--data-dir", data.string()},
                                 {}, 120);
        EXPECT_EQ(r.exitCode, 0) << c.mode << r.err;
        const std::string text = ReadText(data / "crowdbus.log");
        EXPECT_NE(text.find(c.line), std::string::npos) << c.mode << "\n" << text;
        EXPECT_EQ(text.find("Test ad: showing"), std::string::npos) << c.mode;
        if (std::string(c.mode) == "off" || std::string(c.mode) == "fail-init") {
            EXPECT_NE(text.find("Could not load ad because AdsController has not initialized"),
                      std::string::npos);
        }
        fs::remove_all(data);
    }
}

TEST(Ads, HeadlessAutoplayRunsThroughTheAdsWithTheSameLevelLines) {
    const fs::path on = FreshDir("ads-on"), off = FreshDir("ads-off");
    const Result with = RunGame(
        {"--headless", "--autoplay", "--levels", "3", "--seed", "1", "--data-dir", on.string()}, {}, 120);
    const Result without = RunGame({"--headless", "--autoplay", "--levels", "3", "--seed", "1", "--ads",
                                    "off", "--data-dir", off.string()},
                                   {}, 120);
    ASSERT_EQ(with.exitCode, 0) << with.err;
    ASSERT_EQ(without.exitCode, 0) << without.err;
    const auto levelLines = [](const std::string& out) { return out.substr(0, out.rfind("crowdbus:")); };
    EXPECT_EQ(levelLines(with.out), levelLines(without.out));
    const std::string text = ReadText(on / "crowdbus.log");
    std::size_t shown = 0;
    for (std::size_t at = text.find("Test ad: closed Interstitial_Android [COMPLETED]");
         at != std::string::npos; at = text.find("Test ad: closed Interstitial_Android [COMPLETED]", at + 1))
        ++shown;
    // One per collected level but the last, whose ad the run ends before.
    EXPECT_GE(shown, 2u) << text;
    fs::remove_all(on);
    fs::remove_all(off);
}

}  // namespace
