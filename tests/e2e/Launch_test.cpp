// The game as a player starts it: a window on a bare X server, closed with its close button.

#include <gtest/gtest.h>

#include <map>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;

// How many pixels of the picture share its most common colour, as a fraction.
double DominantShare(const Image& image) {
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < image.height; y += 2)
        for (int x = 0; x < image.width; x += 2) {
            const Rgb c = image.At(x, y);
            ++counts[(c.r << 16) | (c.g << 8) | c.b];
        }
    int most = 0, all = 0;
    for (const auto& [colour, n] : counts) {
        most = std::max(most, n);
        all += n;
    }
    return all > 0 ? static_cast<double>(most) / all : 1.0;
}

TEST(Launch, AWindowShowsTheLevelAndItsCloseButtonEndsTheGameCleanly) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path data = FreshDir("launch");
    GameProcess game({"--data-dir", data.string()}, display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game.Pid())) << game.Err();
    EXPECT_EQ(display.WindowWidth(), 540);
    EXPECT_EQ(display.WindowHeight(), 960);

    // The splash card goes first.
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: closed", 20));
    // Past the loading bar the level is drawn: road, bus and panels, not one flat colour.
    const Image shot = WaitingLevelShot(display);
    if (shot.Empty()) SavePng(ArtefactPath("e2e_launch.png"), display.WindowShot());
    ASSERT_FALSE(shot.Empty()) << "no level in view: e2e_launch.png";
    SavePng(ArtefactPath("e2e_launch.png"), shot);
    EXPECT_LT(DominantShare(shot), 0.6);

    display.CloseWindow();
    const Result result = game.Wait(20);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(" frames, "), std::string::npos) << result.out;
    fs::remove_all(data);
}

}  // namespace
