// The level list opened from the settings: scrolled by dragging, locked levels refused, an
// unlocked one started, and a damaged store still giving a sane list.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"
#include "support/WindowFixture.h"

namespace {

using namespace gametest;

// In the interface's reference units (1080 x 1920 from the top-left), read from
// assets/Resources/UI/Setting.json; the 540 x 960 window shows them at half size.
constexpr Spot kGear{96, 90};
// The gear's row is drawn 1.3 times its size: the level list's button slides out 240 x 1.3 below.
constexpr Spot kLevelsBtn{96, 402};  // Setting.json: SettingBtn/LevelsBtn
// LevelSelect.json: the Card (860 x 1300, 60 above the centre), its Viewport (740 x 860, 40 above
// the card's centre) and the List inside it, 12 in from its top and bottom; rows 130 high, 152
// apart, from the list's top.
constexpr Spot kCardTitle{540, 345};
constexpr int kViewportTop = 442;
constexpr int kViewportHeight = 836;
constexpr int kRowPitch = 152;
constexpr Spot Row(int row) {
    return {540, kViewportTop + 65 + row * kRowPitch};
}

int Px(const VirtualDisplay& d, int x) {
    return x * d.WindowWidth() / 1080;
}
int Py(const VirtualDisplay& d, int y) {
    return y * d.WindowHeight() / 1920;
}

bool CardWhite(Rgb c) {
    return c.r > 240 && c.g > 240 && c.b > 240;
}
// An unlocked row's teal and a locked row's grey.
bool Teal(Rgb c) {
    return c.g > 150 && c.b > 140 && c.r < 80;
}
bool LockedGrey(Rgb c) {
    return std::abs(c.r - c.b) < 40 && c.r > 120 && c.r < 200 && c.g > 120;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string StoreWith(const std::string& values) {
    return R"({"format": "crowdbus-kvstore", "version": 1, "values": {)" + values + "}}";
}
std::string IntEntry(const std::string& key, long long value) {
    return "\"" + key + "\": {\"type\": \"int\", \"value\": " + std::to_string(value) + "}";
}

// The int stored under `key` in prefs.json, or `missing`.
long long StoredInt(const fs::path& data, const std::string& key, long long missing = -999) {
    const std::string text = ReadText(data / "prefs.json");
    const std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return missing;
    const std::size_t v = text.find("\"value\":", at);
    return v == std::string::npos ? missing : std::atoll(text.c_str() + v + 8);
}

class LevelSelect : public WindowedGameTest {
protected:
    void Start(const std::string& name, const std::string& prefs) {
        Launch(name, {}, prefs);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitForText(data / "crowdbus.log", "Window ", 20));
        ASSERT_TRUE(WaitForLevel()) << "no level in view";
    }
    void ClickAt(Spot s) { display.Click(Px(display, s.x), Py(display, s.y)); }
    bool CardShown(const Image& shot) const {
        return Count(shot, Around(display, kCardTitle, 150, 20), CardWhite) > 3000;
    }
    // Gear, then the list's button; true once the card is up.
    bool Open() {
        ClickAt(kGear);
        // Slid out (its teal disc in place) before it is pressed.
        if (!WaitFor([&] { return Count(Shot(), Around(display, kLevelsBtn, 12, 12), Teal) > 300; }, 20)) {
            Shot("e2e_level_select_no_button.png");
            return false;
        }
        Sleep(0.3);
        ClickAt(kLevelsBtn);
        // The first row (always unlocked) comes in once the list has laid its rows out.
        const bool shown = WaitFor(
            [&] {
                const Image s = Shot();
                return CardShown(s) && Count(s, RowRegion(0), Teal) > 4000;
            },
            20);
        Sleep(0.3);
        return shown;
    }
    Region RowRegion(int row) const { return Around(display, Row(row), 150, 25); }
};

TEST_F(LevelSelect, DragsTheListRefusesALockedLevelAndStartsAnUnlockedOne) {
    // Level 3 reached: levels 1 to 3 unlocked.
    Start("level_select_play", StoreWith(IntEntry("Level", 2) + ", " + IntEntry("GuideIndexKey", 4)));
    ASSERT_TRUE(Open()) << "the level list opens from the settings";
    const Image open = Shot("e2e_level_select_open.png");
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(Count(open, RowRegion(row), Teal), 4000) << "row " << row << " unlocked";
    for (int row = 3; row < 5; ++row)
        EXPECT_GT(Count(open, RowRegion(row), LockedGrey), 3000) << "row " << row << " locked";

    // A locked level does nothing: the list stays, nothing starts.
    ClickAt(Row(4));
    Sleep(0.8);
    EXPECT_TRUE(CardShown(Shot()));
    EXPECT_EQ(Log().find("LevelSelectionScreen: starting"), std::string::npos);
    EXPECT_EQ(StoredInt(data, "Level"), 2);

    // A fling up scrolls the rows: they keep gliding after the finger has left.
    const Region list{Px(display, 170), Py(display, kViewportTop), Px(display, 740),
                      Py(display, kViewportHeight)};
    display.Drag(Px(display, 540), Py(display, 1240), Px(display, 540), Py(display, 700), 8, 0.12);
    const Image released = Shot();
    EXPECT_GT(MeanDiff(open, released, list), 8.0) << "the rows moved with the finger";
    EXPECT_TRUE(WaitFor([&] { return MeanDiff(released, Shot(), list) > 1.0; }, 10))
        << "and glide on after it";
    const auto listStill = [&](const Image& a, const Image& b) { return MeanDiff(a, b, list) < 0.2; };
    const Image scrolled = SettledShot(display, listStill, 10, 250);
    SavePng(ArtefactPath("e2e_level_select_scrolled.png"), scrolled);
    ASSERT_FALSE(scrolled.Empty()) << "the list comes to rest";
    EXPECT_GT(Count(scrolled, list, LockedGrey), Count(open, list, LockedGrey))
        << "further down, more levels are locked";

    // Back to the top, then the second level.
    for (int i = 0; i < 3; ++i)
        display.Drag(Px(display, 540), Py(display, 480), Px(display, 540), Py(display, 1260), 12, 0.4);
    EXPECT_TRUE(WaitFor([&] { return MeanDiff(open, Shot(), list) < 3.0; }, 10))
        << "the list springs back to its top";
    ASSERT_FALSE(SettledShot(display, listStill, 10, 250).Empty());
    ClickAt(Row(1));
    EXPECT_TRUE(WaitForText(data / "crowdbus.log", "LevelSelectionScreen: starting level 2", 20));
    EXPECT_TRUE(WaitFor([&] { return StoredInt(data, "Level") == 1; }, 20)) << "the level number follows";
    EXPECT_TRUE(WaitFor([&] { return !CardShown(Shot()); }, 20)) << "the list closes";
    EXPECT_TRUE(WaitForLevel(20)) << "the chosen level is in view, waiting for its first touch";
    const Image waiting = Shot("e2e_level_select_started.png");
    // The tap that chose the level was the list's: the new level waits for its own first touch.
    const Region road = Around(display, {540, 1240}, 20, 60);
    Sleep(0.5);
    EXPECT_LT(MeanDiff(waiting, Shot(), road), 1.0) << "the bus waits";
    ClickAt({540, 1240});
    EXPECT_TRUE(WaitFor([&] { return MeanDiff(waiting, Shot(), road) > 3.0; }, 10)) << "and a tap starts it";
    EXPECT_EQ(StoredInt(data, "LevelProgress"), 2) << "how far the player got is kept";
    EXPECT_TRUE(game->Running());
}

struct DamagedCase {
    const char* name;
    long long level;
    long long progress;
    int rowToStart;  // a row that starts
    int lockedRow;   // a row that does not, or -1
};

class LevelSelectDamaged : public LevelSelect, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(LevelSelectDamaged, OpensSanelyAndStartsOnlyWhatIsUnlocked) {
    const DamagedCase& c = GetParam();
    Start(std::string("level_select_") + c.name,
          StoreWith(IntEntry("Level", c.level) + ", " + IntEntry("LevelProgress", c.progress)));
    ASSERT_TRUE(Open());
    Shot(std::string("e2e_level_select_") + c.name + ".png");
    if (c.lockedRow >= 0) {
        ClickAt(Row(c.lockedRow));
        Sleep(0.8);
        EXPECT_TRUE(CardShown(Shot()));
        EXPECT_EQ(Log().find("LevelSelectionScreen: starting"), std::string::npos);
    }
    ClickAt(Row(c.rowToStart));
    EXPECT_TRUE(WaitForText(data / "crowdbus.log",
                            "LevelSelectionScreen: starting level " + std::to_string(c.rowToStart + 1), 20));
    EXPECT_TRUE(WaitFor([&] { return StoredInt(data, "Level") == c.rowToStart; }, 20));
    EXPECT_TRUE(WaitFor([&] { return !CardShown(Shot()); }, 20));
    EXPECT_TRUE(game->Running());
}

INSTANTIATE_TEST_SUITE_P(Stores, LevelSelectDamaged,
                         ::testing::Values(DamagedCase{"negative", -7, -3, 0, 1},
                                           DamagedCase{"huge", 2147483647, 2147483647, 4, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
