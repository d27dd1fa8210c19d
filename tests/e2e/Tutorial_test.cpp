// The first-launch tutorial as a player meets it: the shipped executable and content, a fresh data
// directory, the window on a bare X server, the bot headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;

std::vector<std::string> LevelLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0) lines.push_back(line);
    return lines;
}

// The int stored under `key`, or `missing`.
int StoredInt(const fs::path& data, const std::string& key, int missing = -1) {
    const std::string text = ReadText(data / "prefs.json");
    const std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return missing;
    const std::size_t v = text.find("\"value\":", at);
    return v == std::string::npos ? missing : std::atoi(text.c_str() + v + 8);
}

std::string Prefs(int level, int guideIndex, int money) {
    return R"({"format": "crowdbus-kvstore", "version": 1, "values": {"Level": {"type": "int", "value": )" +
           std::to_string(level) + R"(}, "GuideIndexKey": {"type": "int", "value": )" +
           std::to_string(guideIndex) + R"(}, "Money": {"type": "int", "value": )" + std::to_string(money) +
           "}}}";
}

int Luma(Rgb c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

int CountWhere(const Image& image, int x0, int y0, int w, int h, const std::function<bool(Rgb)>& match) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x)
            n += match(image.At(x, y)) ? 1 : 0;
    return n;
}

double MeanLuma(const Image& image, int x0, int y0, int w, int h) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
            sum += Luma(image.At(x, y));
            ++n;
        }
    return n > 0 ? sum / n : 0;
}

TEST(Tutorial, TheHeadlessBotCompletesEveryStepAndASecondRunShowsNone) {
    const fs::path data = FreshDir("tutorial_bot");
    const Result first =
        RunGame({"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--data-dir", data.string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> lines = LevelLines(first.out);
    ASSERT_EQ(lines.size(), 2u) << first.out;
    // The tap that starts the bus and the first crowd in the first level, the spotlit upgrade and
    // the last tap in the second.
    EXPECT_NE(lines[0].find(", tutorial steps completed: 0 1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(", tutorial steps completed: 2 3, tutorial finished"), std::string::npos)
        << lines[1];
    EXPECT_EQ(StoredInt(data, "GuideIndexKey"), 4);
    EXPECT_GE(StoredInt(data, "Length", 0), 1) << "the spotlit upgrade was bought";

    fs::remove(data / "crowdbus.log");
    const Result second =
        RunGame({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--data-dir", data.string()});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out.find("tutorial"), std::string::npos) << second.out;
    EXPECT_EQ(ReadText(data / "crowdbus.log").find("Tutorial step"), std::string::npos);
}

TEST(Tutorial, AMissingOrBrokenGuideFileNeverBlocksTheGame) {
    // A copy of the content whose guide file has a comment among its steps: the steps before it run.
    const fs::path assets = FreshDir("tutorial_assets") / "assets";
    fs::copy(CROWDBUS_ASSETS_DIR, assets, fs::copy_options::recursive);
    const fs::path guide = assets / "StreamingAssets" / "GuideXML.xml";
    std::string text = ReadText(guide);
    const std::size_t second = text.find("<Step ID=\"2\"");
    ASSERT_NE(second, std::string::npos);
    text.insert(second, "<!-- not a step -->\n\t");
    std::ofstream(guide, std::ios::binary | std::ios::trunc) << text;

    const fs::path broken = FreshDir("tutorial_broken");
    const Result run = RunGame({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--assets",
                                assets.string(), "--data-dir", broken.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string log = ReadText(broken / "crowdbus.log");
    EXPECT_NE(log.find("GuideXML.xml:4: step 1 is not an element"), std::string::npos) << log;
    const std::vector<std::string> lines = LevelLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("tutorial steps completed: 0, tutorial finished"), std::string::npos) << lines[0];

    fs::remove(guide);
    const fs::path none = FreshDir("tutorial_none");
    const Result plain = RunGame({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--assets",
                                  assets.string(), "--data-dir", none.string()});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.find("tutorial"), std::string::npos) << plain.out;
}

// A game in a window on its own display, once its level stands still.
class TutorialWindow : public ::testing::Test {
protected:
    void Start(const fs::path& dataDir, const std::string& prefs = "") {
        ASSERT_TRUE(display.Ok()) << display.Error();
        data = dataDir;
        if (!prefs.empty()) std::ofstream(data / "prefs.json") << prefs;
        game = std::make_unique<GameProcess>(std::vector<std::string>{"--data-dir", data.string()},
                                             display.GameEnv());
        ASSERT_TRUE(display.WaitForWindow(game->Pid()));
        ASSERT_TRUE(WaitForText(data / "crowdbus.log", "Tutorial step", 40))
            << ReadText(data / "crowdbus.log");
    }
    // Pictures a second apart until two agree: the level has come up and stopped moving.
    Image Settled(double timeoutSeconds = 30) {
        Image last = display.WindowShot();
        Image now;
        WaitFor(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                now = display.WindowShot();
                double diff = 0;
                for (int y = 0; y < now.height; y += 7)
                    for (int x = 0; x < now.width; x += 7)
                        diff += std::abs(Luma(now.At(x, y)) - Luma(last.At(x, y)));
                const bool still = diff / ((now.width / 7.0) * (now.height / 7.0)) < 0.5;
                last = now;
                return still;
            },
            timeoutSeconds);
        return now;
    }
    // Past the splash card and the loading screen's sky, the bus in view, nothing moving: the level waits for
    // its first touch. Empty when it never came.
    Image WaitingLevel(double timeoutSeconds = 40) {
        Image shot;
        const bool ok = WaitFor(
            [&] {
                shot = Settled(5);
                const int sky = CountWhere(shot, 0, 0, shot.width, shot.height / 4, LoadingSky);
                const int bus = CountWhere(shot, 0, shot.height / 4, shot.width, shot.height / 2, [](Rgb c) {
                    return c.r > 200 && c.g > 150 && c.g < 235 && c.b < 90;
                });
                return sky < 1000 && bus > 500 && !SplashOnScreen(shot);
            },
            timeoutSeconds);
        return ok ? shot : Image{};
    }
    ~TutorialWindow() override { game.reset(); }

    VirtualDisplay display;
    fs::path data;
    std::unique_ptr<GameProcess> game;
};

// Mean absolute difference of the colour channels of two pictures over a box (0..255).
double MeanDiff(const Image& a, const Image& b, int x0, int y0, int w, int h) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min({a.height, b.height, y0 + h}); ++y)
        for (int x = std::max(0, x0); x < std::min({a.width, b.width, x0 + w}); ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return n > 0 ? sum / n : 0;
}

TEST_F(TutorialWindow, AFreshStartShowsTheFirstStepAndAKillDuringTheNextResumesThere) {
    Start(FreshDir("tutorial_window"));
    const Image first = WaitingLevel();
    ASSERT_FALSE(first.Empty());
    SavePng(ArtefactPath("e2e_tutorial_first_step.png"), first);
    const int w = first.width, h = first.height;
    EXPECT_NE(ReadText(data / "crowdbus.log").find("Tutorial step 0 of 4 starts"), std::string::npos);

    // Any tap completes it; the stored progress then names the next step.
    display.Click(w / 2, h / 5);
    ASSERT_TRUE(WaitFor([&] { return StoredInt(data, "GuideIndexKey") == 1; }, 30))
        << ReadText(data / "prefs.json");
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "Tutorial step 1 of 4 starts", 30));
    game->Stop(SIGKILL);
    game.reset();
    ASSERT_EQ(StoredInt(data, "GuideIndexKey"), 1) << "killed during step 1";

    // The next launch resumes at step 1: the arrows show the way to the first crowd while the bus
    // waits for its first touch.
    fs::remove(data / "crowdbus.log");
    Start(data);
    const Image resumed = WaitingLevel();
    ASSERT_FALSE(resumed.Empty());
    SavePng(ArtefactPath("e2e_tutorial_arrows.png"), resumed);
    const std::string log = ReadText(data / "crowdbus.log");
    EXPECT_NE(log.find("Tutorial step 1 of 4 starts"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tutorial step 0 of 4 starts"), std::string::npos) << log;
    // The same waiting level as before the first tap, now with the arrow beside the bus pointing
    // up the road, in front of its nose, and the rest of the road as it was.
    const int rw = resumed.width, rh = resumed.height;
    EXPECT_GT(MeanDiff(first, resumed, rw * 42 / 100, rh * 40 / 100, rw * 14 / 100, rh * 4 / 100), 25)
        << "the arrow";
    EXPECT_LT(MeanDiff(first, resumed, 0, rh * 75 / 100, rw, rh * 20 / 100), 3) << "nothing else changed";
    EXPECT_EQ(StoredInt(data, "GuideIndexKey"), 1);
}

TEST_F(TutorialWindow, TheSpotlightDarkensTheScreenButForACircleAroundTheUpgrade) {
    // The second level, money for an upgrade, the tutorial at its upgrade step.
    Start(FreshDir("tutorial_spotlight"), Prefs(1, 2, 300));
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "Tutorial step 2 shows", 40));
    const Image lit = Settled();
    SavePng(ArtefactPath("e2e_tutorial_spotlight.png"), lit);
    game->Stop();
    game.reset();

    // The same screen with the tutorial done, for comparison.
    const fs::path plainData = FreshDir("tutorial_spotlight_plain");
    std::ofstream(plainData / "prefs.json") << Prefs(1, 4, 300);
    GameProcess plainGame({"--data-dir", plainData.string()}, display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(plainGame.Pid()));
    ASSERT_TRUE(WaitForText(plainData / "crowdbus.log", "Window ", 20));
    const Image plain = WaitingLevel();
    ASSERT_FALSE(plain.Empty());
    SavePng(ArtefactPath("e2e_tutorial_spotlight_plain.png"), plain);
    plainGame.Stop();

    const int w = lit.width, h = lit.height;
    // Far from the target (the road up ahead): darkened.
    const double farLit = MeanLuma(lit, w / 2 - 40, h * 35 / 100, 80, 40);
    const double farPlain = MeanLuma(plain, w / 2 - 40, h * 35 / 100, 80, 40);
    EXPECT_LT(farLit, farPlain * 0.6) << "darkened: " << farLit << " against " << farPlain;
    // The first upgrade button (Length, bottom left) stands in the clear circle.
    const int bx = w * 125 / 540, by = h * 800 / 960;
    const double nearLit = MeanLuma(lit, bx - 30, by - 20, 60, 40);
    const double nearPlain = MeanLuma(plain, bx - 30, by - 20, 60, 40);
    EXPECT_NEAR(nearLit, nearPlain, 12) << "clear around the target";
    // The far upgrade (Income, bottom right) lies outside the circle.
    const int ix = w * 415 / 540;
    EXPECT_LT(MeanLuma(lit, ix - 30, by - 20, 60, 40), MeanLuma(plain, ix - 30, by - 20, 60, 40) * 0.7);
}

}  // namespace
