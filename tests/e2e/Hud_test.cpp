// The HUD over a level: the level's number and the money, drawn at the top of the window, moving
// on when a level's reward is collected, and sane on a damaged store.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"
#include "support/WindowFixture.h"

namespace {

using namespace gametest;

int StoredInt(const fs::path& data, const std::string& key) {
    const nlohmann::json file = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
    if (!file.is_object() || !file.contains("values") || !file["values"].contains(key)) return -1;
    const nlohmann::json& value = file["values"][key]["value"];
    return value.is_number_integer() ? value.get<int>() : -1;
}

// A store whose tutorial is finished, so no shade dims the HUD, with `values` besides.
std::string Store(const std::string& values = "") {
    return R"({"format": "crowdbus-kvstore", "version": 1, "values": {)" + values +
           R"("GuideIndexKey": {"type": "int", "value": 99}}})";
}

class Hud : public WindowedGameTest {
protected:
    void Start(const std::string& name, const std::string& prefs,
               const std::vector<std::string>& extra = {}) {
        Launch(name, extra, prefs);
    }
    // A level in view (no card, no loading sky, the bus on the road) with both labels drawn and
    // unchanged over a few frames.
    bool WaitForHud(Image& settled, double timeoutSeconds = 40) {
        Image last;
        return WaitFor(
            [&] {
                Image now = display.WindowShot();
                const bool sky = Count(now, {0, 0, now.width, now.height / 4}, LoadingSky) > 1000;
                const bool bus =
                    Count(now, {0, now.height / 4, now.width, now.height * 3 / 4}, BusPaint) > 500;
                const bool labels = LevelInk(now) > 300 && MoneyInk(now) > 60;
                // The labels alone: the road under them scrolls once the bot drives.
                const bool still = !last.Empty() && MeanDiff(last, now, LevelRegion()) < 0.5 &&
                                   MeanDiff(last, now, MoneyRegion()) < 0.5;
                const bool ok = !SplashOnScreen(now) && !sky && bus && labels && still;
                last = std::move(now);
                if (ok) settled = last;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return ok;
            },
            timeoutSeconds);
    }
    Region LevelRegion() const { return Around(display, kHudLevel, 115, 30); }
    Region MoneyRegion() const { return Around(display, kHudMoney, 55, 22); }
    int LevelInk(const Image& shot) const { return Count(shot, LevelRegion(), LabelWhite); }
    int MoneyInk(const Image& shot) const { return Count(shot, MoneyRegion(), LabelWhite); }
};

TEST_F(Hud, ShowsTheLevelAndTheMoneyAndMovesOnWhenTheRewardIsCollected) {
    // The bot plays the first level through in the window and collects its reward.
    // Without the ad between the levels, which would cover the HUD for a while.
    Start("hud_collect", Store(), {"--autoplay", "--levels", "2", "--ads", "off"});
    Image first;
    ASSERT_TRUE(WaitForHud(first)) << "the HUD over the first level";
    SavePng(ArtefactPath("e2e_hud_level1.png"), first);
    const int zeroInk = MoneyInk(first);

    ASSERT_TRUE(WaitFor([&] { return StoredInt(data, "Level") == 1; }, 60)) << "the first level is collected";
    Image second;
    ASSERT_TRUE(WaitForHud(second, 40)) << "the HUD over the second level";
    SavePng(ArtefactPath("e2e_hud_level2.png"), second);
    // "Level 1" became "Level 2": the same word, another figure.
    const Region word{LevelRegion().x, LevelRegion().y, LevelRegion().w * 2 / 3, LevelRegion().h};
    const Region figure{LevelRegion().x + LevelRegion().w * 2 / 3, LevelRegion().y, LevelRegion().w / 3,
                        LevelRegion().h};
    EXPECT_GT(MeanDiff(first, second, figure), 4.0) << "the level's number changed";
    EXPECT_LT(MeanDiff(first, second, word), MeanDiff(first, second, figure))
        << "its word did not move as much";
    // "0" became the money left after the reward and the bot's purchases: two figures or more.
    EXPECT_GE(StoredInt(data, "Money"), 10);
    EXPECT_GT(MeanDiff(first, second, MoneyRegion()), 4.0) << "the money counter changed";
    // Two narrow figures ("11") carry about half as much ink again as the one "0".
    EXPECT_GT(MoneyInk(second), zeroInk * 5 / 4) << "to a figure wider than the 0";
}

TEST_F(Hud, ADamagedStoreShowsTheFirstLevelAndNoMoney) {
    Start("hud_clean", Store());
    Image clean;
    ASSERT_TRUE(WaitForHud(clean)) << "the HUD from a sound store";
    display.CloseWindow();
    EXPECT_FALSE(game->Wait(20).timedOut);

    // A level and money of the wrong type read as none: "Level 1" and "0", as from a sound store.
    std::ofstream(data / "prefs.json", std::ios::trunc)
        << Store(R"("Level": {"type": "int", "value": "7"}, "Money": {"type": "int", "value": [3]},)");
    game = std::make_unique<GameProcess>(std::vector<std::string>{"--data-dir", data.string()},
                                         display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game->Pid())) << game->Err();
    Image damaged;
    ASSERT_TRUE(WaitForHud(damaged)) << "the HUD from a damaged store";
    SavePng(ArtefactPath("e2e_hud_damaged.png"), damaged);
    EXPECT_LT(MeanDiff(clean, damaged, LevelRegion()), 3.0) << "Level 1";
    EXPECT_LT(MeanDiff(clean, damaged, MoneyRegion()), 3.0) << "0";
    EXPECT_TRUE(game->Running());
}

}  // namespace
