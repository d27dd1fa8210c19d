#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/debug/DebugOverlay.h"

namespace {

using engine::DebugOverlay;

class RecordingGui final : public engine::DebugGui {
public:
    void Text(std::string_view text) override { texts.emplace_back(text); }
    bool Button(std::string_view label) override { return label == clickedLabel; }
    void Separator() override {}
    std::vector<std::string> texts;
    std::string clickedLabel;
};

class DebugOverlayTest : public ::testing::Test {
protected:
    ~DebugOverlayTest() override { DebugOverlay::Clear(); }
    engine::World world;  // the overlay's content belongs to it
};

TEST_F(DebugOverlayTest, LinesReadTheirSourcesInOrderEachTime) {
    int money = 5;
    DebugOverlay::AddLine([] { return std::string("state Play"); });
    const int token = DebugOverlay::AddLine([&money] { return "money " + std::to_string(money); });
    std::vector<std::string> lines;
    DebugOverlay::CollectLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"state Play", "money 5"}));
    money = 1005;
    DebugOverlay::CollectLines(lines);
    EXPECT_EQ(lines.back(), "money 1005");
    DebugOverlay::RemoveLine(token);
    DebugOverlay::CollectLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"state Play"}));
}

TEST_F(DebugOverlayTest, ALineThatThrowsShowsItsErrorAndTheOthersStay) {
    DebugOverlay::AddLine([]() -> std::string { throw std::runtime_error("no level"); });
    DebugOverlay::AddLine([] { return std::string("after"); });
    std::vector<std::string> lines;
    DebugOverlay::CollectLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no level"), std::string::npos);
    EXPECT_EQ(lines[1], "after");
}

TEST_F(DebugOverlayTest, HooksRunOncePerPassAndButtonsReachThem) {
    int credited = 0;
    DebugOverlay::AddGuiHook([&credited](engine::DebugGui& gui) {
        gui.Text("actions");
        if (gui.Button("GetMoney")) credited += 1000;
    });
    RecordingGui gui;
    DebugOverlay::RunGuiHooks(gui);
    EXPECT_EQ(credited, 0);
    gui.clickedLabel = "GetMoney";
    DebugOverlay::RunGuiHooks(gui);
    EXPECT_EQ(credited, 1000);
    EXPECT_EQ(gui.texts.size(), 2u);
}

TEST_F(DebugOverlayTest, HooksMayRemoveThemselvesAndAddOthersWhileRunning) {
    std::vector<std::string> order;
    int selfToken = 0;
    selfToken = DebugOverlay::AddGuiHook([&](engine::DebugGui&) {
        order.push_back("once");
        DebugOverlay::RemoveGuiHook(selfToken);
        DebugOverlay::AddGuiHook([&](engine::DebugGui&) { order.push_back("added"); });
    });
    DebugOverlay::AddGuiHook([&](engine::DebugGui&) { order.push_back("steady"); });
    RecordingGui gui;
    DebugOverlay::RunGuiHooks(gui);
    EXPECT_EQ(order, (std::vector<std::string>{"once", "steady"}));
    order.clear();
    DebugOverlay::RunGuiHooks(gui);
    EXPECT_EQ(order, (std::vector<std::string>{"steady", "added"}));
    EXPECT_EQ(DebugOverlay::HookCount(), 2u);
}

TEST_F(DebugOverlayTest, AThrowingHookIsLoggedAndTheNextStillRuns) {
    engine::LogCapture capture;
    bool ran = false;
    DebugOverlay::AddGuiHook([](engine::DebugGui&) { throw std::runtime_error("boom"); });
    DebugOverlay::AddGuiHook([&ran](engine::DebugGui&) { ran = true; });
    RecordingGui gui;
    DebugOverlay::RunGuiHooks(gui);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
}

TEST_F(DebugOverlayTest, ToggleFlipsVisibility) {
    DebugOverlay::SetVisible(false);
    DebugOverlay::Toggle();
    EXPECT_TRUE(DebugOverlay::Visible());
    DebugOverlay::Toggle();
    EXPECT_FALSE(DebugOverlay::Visible());
}

// What one world put on the overlay goes with it; without a world nothing can be put there.
TEST(DebugOverlayWorlds, EachWorldStartsWithAnEmptyHiddenOverlay) {
    {
        engine::World world;
        DebugOverlay::AddLine([] { return std::string("first world"); });
        DebugOverlay::AddGuiHook([](engine::DebugGui&) {});
        DebugOverlay::SetVisible(true);
        EXPECT_EQ(DebugOverlay::LineCount(), 1u);
    }
    EXPECT_EQ(DebugOverlay::AddLine([] { return std::string("no world"); }), 0);
    EXPECT_FALSE(DebugOverlay::Visible());
    engine::World next;
    EXPECT_EQ(DebugOverlay::LineCount(), 0u);
    EXPECT_EQ(DebugOverlay::HookCount(), 0u);
    EXPECT_FALSE(DebugOverlay::Visible());
    std::vector<std::string> lines{"stale"};
    DebugOverlay::CollectLines(lines);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
