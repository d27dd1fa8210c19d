// The game in a window on a bare X server (no window manager), played with the mouse and keys.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"
#include "support/WindowFixture.h"

namespace {

using namespace gametest;

// Where things are, in the interface's reference units (1080 x 1920, from the top-left corner),
// read from the templates under assets/Resources/UI/. The default 540 x 960 window shows them at
// half size.
constexpr Spot kGear{96, 90};  // Setting.json: SettingBtn
// The gear's row is drawn at 1.3 times its size, so its buttons sit 80 and 160 x 1.3 below it.
constexpr Spot kHapticsBtn{96, 194};     // SettingBtn/VibratorBtn, once the gear has opened it
constexpr Spot kMusicBtn{96, 298};       // SettingBtn/MusicBtn
constexpr Spot kHint{540, 749};          // Main.json: Tip, 0.61 of the height up, at the first level
constexpr Spot kRoadAhead{540, 1240};    // open road between the hint and the bus
constexpr Spot kSpecialSheet{540, 960};  // Special.json: Scroll View, 880 x 1080 around the centre
constexpr Spot kCoin{792, 90};           // Main.json: MoneyBg/MoneyRect

void ClickAt(VirtualDisplay& d, Spot s) {
    d.Click(s.x * d.WindowWidth() / 1080, s.y * d.WindowHeight() / 1920);
}

// The bus's paint and the coin's gold.
bool CoinGold(Rgb c) {
    return c.r > 220 && c.g > 160 && c.g < 215 && c.b < 80;
}

// Mean x of the bus's pixels in the lower half of the window, or -1.
double BusCentreX(const Image& shot) {
    double sum = 0;
    int n = 0;
    for (int y = shot.height / 2; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (BusPaint(shot.At(x, y))) {
                sum += x;
                ++n;
            }
    return n > 200 ? sum / n : -1.0;
}

// The middle of the asphalt on one row, or -1; the camera follows the bus part of the way, so
// steering shows as the bus moving against the road.
double RoadCentreX(const Image& shot, int y) {
    int left = -1, right = -1;
    for (int x = 0; x < shot.width; ++x) {
        const Rgb c = shot.At(x, y);
        const bool asphalt = c.r > 80 && c.r < 130 && std::abs(c.r - c.g) < 15 && c.b > c.r && c.b - c.r < 40;
        if (!asphalt) continue;
        if (left < 0) left = x;
        right = x;
    }
    return left >= 0 && right - left > shot.width / 4 ? (left + right) / 2.0 : -1.0;
}

double BusOffset(const Image& shot) {
    const double road = RoadCentreX(shot, shot.height * 3 / 4);
    const double bus = BusCentreX(shot);
    return road >= 0 && bus >= 0 ? bus - road : 1e9;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The prefs.json entry "key" holds `value` (an int).
bool Stored(const fs::path& data, const std::string& key, int value) {
    const std::string text = ReadText(data / "prefs.json");
    const std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return false;
    const std::size_t v = text.find("\"value\":", at);
    return v != std::string::npos && std::atoi(text.c_str() + v + 8) == value;
}

// A game in its own window on its own display, past the loading bar.
class WindowGame : public WindowedGameTest {
protected:
    // `prefs`: a store to start from instead of none.
    void Start(const std::string& name, std::vector<std::string> extra = {}, const std::string& prefs = "") {
        Launch(name, extra, prefs);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitForText(data / "crowdbus.log", "Window ", 20));
        ASSERT_TRUE(WaitForLevel()) << "no level in view";
    }
    // Past the splash card and the loading screen (its sky gone) the level stands still, bus in view, until
    // the first touch. Machines under load draw slowly, so this waits for it rather than a fixed time.
    bool WaitForLevel(double timeoutSeconds = 40) {
        Image last;
        return WaitFor(
            [&] {
                Image now = display.WindowShot();
                const bool sky = Count(now, {0, 0, now.width, now.height / 4}, LoadingSky) > 1000;
                const bool bus =
                    Count(now, {0, now.height / 4, now.width, now.height * 3 / 4}, BusPaint) > 500;
                const bool card = SplashOnScreen(now);
                const bool still = !last.Empty() && MeanDiff(last, now, {0, 0, now.width, now.height}) < 0.5;
                last = std::move(now);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return !card && !sky && bus && still;
            },
            timeoutSeconds);
    }
    // Polls the window until `check` holds for a fresh picture of it.
    bool WaitForShot(const std::function<bool(const Image&)>& check, double timeoutSeconds = 20) {
        return WaitFor([&] { return check(display.WindowShot()); }, timeoutSeconds);
    }
};

TEST_F(WindowGame, TheFirstClickStartsTheBusAndADragSteersIt) {
    Start("window_start");
    const Image waiting = Shot("e2e_window_waiting.png");
    const Region hint = Around(display, kHint, 140, 30);
    const Region road = Around(display, kRoadAhead, 20, 60);
    Sleep(0.5);
    EXPECT_LT(MeanDiff(waiting, Shot(), road), 1.0) << "nothing moves before the first touch";
    const double start = BusOffset(waiting);
    ASSERT_LT(std::abs(start), 20) << "the bus waits in the middle of the road";

    ClickAt(display, kRoadAhead);
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return MeanDiff(waiting, shot, hint) > 10.0; }))
        << "the hint is gone";
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return MeanDiff(waiting, shot, road) > 3.0; }))
        << "the road moves under the bus";
    Shot("e2e_window_driving.png");

    // A drag to the right moves the bus to the right of where it was, one to the left back past it.
    const int y = display.WindowHeight() * 3 / 5, w = display.WindowWidth();
    display.Drag(w / 4, y, w * 3 / 4, y, 16, 0.5);
    double right = 0;
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return (right = BusOffset(shot)) > start + 20; }, 10))
        << "from " << start << " to " << right;
    Shot("e2e_window_steered.png");
    display.Drag(w * 3 / 4, y, w / 8, y, 16, 0.5);
    double left = 0;
    EXPECT_TRUE(WaitForShot(
        [&](const Image& shot) {
            left = BusOffset(shot);
            return left < right - 40 && left < start - 10;
        },
        10))
        << "from " << right << " to " << left;
    Shot("e2e_window_steered_left.png");
}

// Bus paint in the middle of the view above the upgrade row: what of the bus the interface leaves
// visible while it waits for the first touch.
int VisibleBus(const Image& shot) {
    return Count(shot, {shot.width / 2 - 90, shot.height * 3 / 10, 180, shot.height * 42 / 100}, BusPaint);
}

struct LayoutCase {
    const char* name;
    const char* window;
    int storedLevel;  // 0: the first level; 1: the second, with the upgrade row shown
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowLayout : public WindowGame, public ::testing::WithParamInterface<LayoutCase> {};

// Nothing of the interface lies over the waiting bus, in portrait and landscape, with and without
// the upgrade row: once the first touch has put the hint (and the row) away, no more of the bus
// shows than before.
TEST_P(WindowLayout, TheHintAndTheUpgradeRowLeaveTheWaitingBusInView) {
    const LayoutCase& c = GetParam();
    const std::string prefs = R"({"format": "crowdbus-kvstore", "version": 1, "values": {"Level": )"
                              R"({"type": "int", "value": )" +
                              std::to_string(c.storedLevel) +
                              // The tutorial's shade would darken the waiting bus; this is about layout.
                              R"(}, "GuideIndexKey": {"type": "int", "value": 4}}})";
    Start(std::string("window_layout_") + c.name, {"--window", c.window}, prefs);
    const Image waiting = Shot(std::string("e2e_layout_") + c.name + ".png");
    const int before = VisibleBus(waiting);
    ASSERT_GT(before, 500) << "the bus is in the middle of the view";
    // A touch in the upper part of the view starts the bus at any level.
    display.Click(display.WindowWidth() / 2, display.WindowHeight() / 5);
    // The most of the bus seen while the hint and the row go away and the bus pulls off.
    int after = 0;
    for (int i = 0; i < 6; ++i) {
        Sleep(0.25);
        after = std::max(after, VisibleBus(display.WindowShot()));
    }
    Shot(std::string("e2e_layout_") + c.name + "_started.png");
    EXPECT_GT(before, after * 95 / 100) << "before the touch " << before << ", after " << after;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayout,
                         ::testing::Values(LayoutCase{"portrait_first", "540x960", 0},
                                           LayoutCase{"portrait_second", "540x960", 1},
                                           LayoutCase{"landscape_first", "960x540", 0},
                                           LayoutCase{"landscape_second", "960x540", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowGame, F1ShowsTheDebugOverlayAndF1HidesItAgain) {
    Start("window_overlay");
    const Region corner{8, 8, 260, 90};
    const Image plain = Shot();
    display.Key("F1");
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return MeanDiff(plain, shot, corner) > 20.0; }))
        << "the overlay covers the top-left corner";
    const Image overlay = Shot("e2e_window_overlay.png");
    ASSERT_TRUE(game->Running()) << "F1 ended the game";
    // Its text: light pixels on the dark window.
    EXPECT_GT(Count(overlay, corner, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 100);

    display.Key("F1");
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return MeanDiff(plain, shot, corner) < 2.0; }))
        << "the corner looks as before";
    EXPECT_TRUE(game->Running());
}

TEST_F(WindowGame, PSavesAScreenshotUnderTheDataDirectoryAndOResumes) {
    Start("window_shot");
    display.Key("p");
    const fs::path folder = data / "Crowdbus_Screenshot" / "540x960";
    ASSERT_TRUE(WaitFor([&] { return fs::is_directory(folder) && !fs::is_empty(folder); }, 20)) << Log();
    const fs::path file = fs::directory_iterator(folder)->path();
    EXPECT_EQ(file.extension(), ".png");
    EXPECT_EQ(file.filename().string().rfind("540x960_", 0), 0u) << file;
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "***截图成功:" + file.filename().string(), 20)) << Log();
    EXPECT_NE(Log().find("|***存放路径" + folder.string() + "  |***该尺寸数量1"), std::string::npos) << Log();

    // The file is the game's picture: its size, and the bus in it where the window shows it.
    const Image saved = LoadPng(file);
    ASSERT_EQ(saved.width, 540);
    ASSERT_EQ(saved.height, 960);
    const Image window = Shot();
    EXPECT_NEAR(BusCentreX(saved), BusCentreX(window), 3.0);

    // P froze the game: a touch hides the hint but the road stays put until O.
    const Region road = Around(display, kRoadAhead, 20, 60);
    ClickAt(display, kRoadAhead);
    Sleep(0.6);
    const Image frozen = Shot();
    Sleep(0.4);
    EXPECT_LT(MeanDiff(frozen, Shot(), road), 1.0) << "time stands still after P";
    display.Key("o");
    EXPECT_TRUE(WaitForShot([&](const Image& shot) { return MeanDiff(frozen, shot, road) > 3.0; }))
        << "O sets the game going again";
}

TEST_F(WindowGame, AScreenshotFolderThatCannotBeMadeIsLoggedAndTheGamePlaysOn) {
    // A damaged data directory: a file stands where the screenshot folder would go.
    const fs::path blocked = FreshDir("window_shot_blocked");
    std::ofstream(blocked / "Crowdbus_Screenshot") << "not a folder";
    data = blocked;
    ASSERT_TRUE(display.Ok()) << display.Error();
    game = std::make_unique<GameProcess>(std::vector<std::string>{"--data-dir", data.string()},
                                         display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game->Pid())) << game->Err();
    ASSERT_TRUE(WaitForLevel());
    display.Key("p");
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "cannot create directory", 20)) << Log();
    EXPECT_EQ(Log().find("截图成功"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(data / "Crowdbus_Screenshot"));
    EXPECT_TRUE(game->Running());
}

TEST_F(WindowGame, F11FillsTheScreenAndASecondF11RestoresTheWindowAndItsView) {
    Start("window_fullscreen");
    const int x = display.WindowX(), y = display.WindowY();
    const Image before = Shot();
    const Region coin = Around(display, kCoin, 30, 30);
    ASSERT_GT(Count(before, coin, CoinGold), 100) << "the money counter's coin, top right";

    display.Key("F11");
    ASSERT_TRUE(WaitFor([&] { return display.RefreshGeometry() && display.WindowWidth() == 1200; }, 20));
    // A loaded X server may report the new size before the move.
    WaitFor([&] { return display.RefreshGeometry() && display.WindowX() == 0 && display.WindowY() == 0; },
            20);
    EXPECT_EQ(display.WindowHeight(), 1000);
    EXPECT_EQ(display.WindowX(), 0);
    EXPECT_EQ(display.WindowY(), 0);
    // The whole view, not a crop of it: the coin is still in the top-right corner.
    EXPECT_TRUE(WaitForShot([](const Image& full) {
        return Count(full, {full.width - 300, 0, 300, 140}, CoinGold) > 100;
    }));
    Shot("e2e_window_fullscreen.png");

    display.Key("F11");
    ASSERT_TRUE(WaitFor([&] { return display.RefreshGeometry() && display.WindowWidth() == 540; }, 20));
    WaitFor([&] { return display.RefreshGeometry() && display.WindowX() == x && display.WindowY() == y; },
            20);
    EXPECT_EQ(display.WindowHeight(), 960);
    EXPECT_EQ(display.WindowX(), x);
    EXPECT_EQ(display.WindowY(), y);
    EXPECT_TRUE(WaitForShot([&](const Image& after) {
        return MeanDiff(before, after, {0, 0, after.width, after.height}) < 2.0;
    })) << "the same view as before";
    Shot("e2e_window_restored.png");
}

TEST_F(WindowGame, GGivesMoneyAndClosingTheWindowEndsCleanlyWithTheStoreSaved) {
    Start("window_close");
    display.Key("g");
    ASSERT_TRUE(WaitFor([&] { return Stored(data, "Money", 1000); }, 20)) << ReadText(data / "prefs.json");
    display.CloseWindow();
    const Result result = game->Wait(20);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Stored(data, "Money", 1000)) << ReadText(data / "prefs.json");
}

TEST_F(WindowGame, TheSettingSwitchesChangeTheStoredValues) {
    Start("window_settings");
    ClickAt(display, kGear);
    ASSERT_TRUE(WaitForSwitch(display, kHapticsBtn) && WaitForSwitch(display, kMusicBtn))
        << "the switches slide out";
    ClickAt(display, kMusicBtn);
    ASSERT_TRUE(WaitFor([&] { return Stored(data, "MusicEnable", 0); }, 20)) << ReadText(data / "prefs.json");
    ClickAt(display, kMusicBtn);
    ASSERT_TRUE(WaitFor([&] { return Stored(data, "MusicEnable", 1); }, 20)) << ReadText(data / "prefs.json");
    ClickAt(display, kHapticsBtn);
    ASSERT_TRUE(WaitFor([&] { return Stored(data, "VibratorEnable", 0); }, 20))
        << ReadText(data / "prefs.json");
    ClickAt(display, kHapticsBtn);
    EXPECT_TRUE(WaitFor([&] { return Stored(data, "VibratorEnable", 1); }, 20))
        << ReadText(data / "prefs.json");
}

TEST_F(WindowGame, TenTapsOnTheHapticsButtonOpenTheDebugPanel) {
    Start("window_special");
    ClickAt(display, kGear);
    ASSERT_TRUE(WaitForSwitch(display, kHapticsBtn)) << "the switches slide out";
    const Image closed = Shot();
    const Region sheet = Around(display, kSpecialSheet, 150, 150);
    for (int i = 0; i < 9; ++i) {
        ClickAt(display, kHapticsBtn);
        Sleep(0.25);
    }
    Sleep(0.5);
    EXPECT_LT(MeanDiff(closed, Shot(), sheet), 2.0) << "nine taps are not enough";
    ClickAt(display, kHapticsBtn);
    EXPECT_TRUE(WaitForShot([&](const Image& open) { return MeanDiff(closed, open, sheet) > 15.0; }))
        << "the debug sheet covers the middle";
    Shot("e2e_window_special.png");
}

}  // namespace
