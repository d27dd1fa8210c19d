// The real game drawn at phone size through the offscreen driver: the first level as the player
// first sees it, and the complete panel after the bot has won that level. Each keeps its picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "WindowTestSupport.h"
#include "debug/autoplay/AutoPlayer.h"
#include "flow/boot/SequenceManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/Window.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"

namespace windowtest {
namespace {

constexpr int kW = 540;
constexpr int kH = 960;

// A rectangle of the frame in rows from the top.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

Rgb ToRgb(const engine::Color& c) {
    const auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

// One game per test (its managers die with the test's world), with
// the GL renderer drawing into a 540x960 offscreen window.
class GameFrames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NoGlEs3Reason().empty()) GTEST_SKIP() << NoGlEs3Reason();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowConfig config;
        config.width = kW;
        config.height = kH;
        ASSERT_TRUE(window.Open(config));
        renderer = std::make_unique<engine::gl::GlRenderer>();
        ASSERT_TRUE(renderer->Init());
        renderer->SetPresent(false);

        dir = (std::filesystem::temp_directory_path() / ("crowdbus-frames-" + std::to_string(::getpid())))
                  .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        store.Open(dir + "/prefs.json");
        store.DeleteAll();
        engine::WorldConfig worldConfig;
        worldConfig.assetsDirectory = CROWDBUS_ASSETS_DIR;
        worldConfig.dataDirectory = dir;
        worldConfig.store = &store;
        world = std::make_unique<engine::World>(worldConfig);
        engine::Screen::SetSize(kW, kH);
        engine::Haptics::SetCurrent(&haptics);
        world->SetInputSource(&input);
        // Loading and driving are not drawn (the null renderer keeps them fast); the frames looked
        // at are.
        world->SetRenderer(&nullRenderer);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(0);
        ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Play", 0) == 0; }, 900)) << State();
    }
    void TearDown() override {
        if (world != nullptr) world->SetRenderer(nullptr);
        world.reset();
        renderer.reset();
        engine::Haptics::SetCurrent(nullptr);
        store.Close();
        engine::RenderSettings::Reset();
        engine::Screen::SetSize(1080, 1920);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string State() {
        auto* s = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
        return s != nullptr ? s->CurrentStateName() : "none";
    }
    template <typename T>
    T* Panel() {
        return MOLVE::UIFramework::UIManager::Instance()->Get<T>();
    }

    // Draws `frames` frames with the GL renderer and reads the last one back.
    void Draw(int frames) {
        world->SetRenderer(renderer.get());
        world->StepFrames(frames);
        ASSERT_TRUE(renderer->ReadPixels(frame));
        ASSERT_EQ(frame.width, kW);
        ASSERT_EQ(frame.height, kH);
        world->SetRenderer(&nullRenderer);
    }
    void Keep(const std::string& name) {
        EXPECT_TRUE(WritePng(ArtefactPath(name), frame)) << ArtefactPath(name);
    }

    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    }
    int Count(const Box& b, const std::function<bool(Rgb)>& wanted) const {
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(kH, b.y1); ++y)
            for (int x = std::max(0, b.x0); x < std::min(kW, b.x1); ++x)
                if (wanted(At(x, y))) ++n;
        return n;
    }
    // How many columns of the box hold at least one wanted pixel: text spreads over its width, a
    // stripe or an edge behind it does not.
    int Columns(const Box& b, const std::function<bool(Rgb)>& wanted) const {
        int n = 0;
        for (int x = std::max(0, b.x0); x < std::min(kW, b.x1); ++x) {
            for (int y = std::max(0, b.y0); y < std::min(kH, b.y1); ++y) {
                if (wanted(At(x, y))) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
    // An interface rectangle (y from the bottom) as a frame box.
    static Box ScreenBox(const engine::ui::RectTransform& rect) {
        const engine::Rect r = rect.ScreenRect();
        return {static_cast<int>(r.x), kH - static_cast<int>(r.yMax()), static_cast<int>(r.xMax()),
                kH - static_cast<int>(r.y)};
    }
    // The box on screen of a world-space bounding box.
    static Box ProjectedBox(const engine::Camera& camera, const engine::Bounds& bounds) {
        Box b{kW, kH, 0, 0};
        for (int i = 0; i < 8; ++i) {
            const engine::Vector3 corner =
                bounds.center +
                engine::Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f) *
                    bounds.extents;
            const engine::Vector3 s = camera.WorldToScreenPoint(corner);
            b.x0 = std::min(b.x0, static_cast<int>(s.x));
            b.x1 = std::max(b.x1, static_cast<int>(s.x) + 1);
            b.y0 = std::min(b.y0, kH - static_cast<int>(s.y) - 1);
            b.y1 = std::max(b.y1, kH - static_cast<int>(s.y));
        }
        return b;
    }
    // The colour the lit shader gives an upward face of `material` under the scene's sun.
    static Rgb LitFromAbove(const engine::Material& material) {
        const engine::Light* sun = engine::Light::main();
        engine::Color light = engine::Color::black;
        float facing = 0;
        if (sun != nullptr) {
            light = sun->color;
            facing = std::max(0.0f, -glm::normalize(sun->Direction()).y) * sun->intensity;
        }
        const engine::Color ambient = engine::RenderSettings::AmbientColor();
        const engine::Color& c = material.color;
        return ToRgb(engine::Color{c.r * (ambient.r + light.r * facing), c.g * (ambient.g + light.g * facing),
                                   c.b * (ambient.b + light.b * facing), 1});
    }

    engine::Window window;
    std::unique_ptr<engine::gl::GlRenderer> renderer;
    engine::NullRenderer nullRenderer;
    engine::KeyValueStore store;  // the device's, opened before the world and closed after it
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput input;
    engine::DesktopHaptics haptics;
    engine::PixelImage frame;
    std::string dir;
};

TEST_F(GameFrames, FirstLevelShowsTheRoadTheBusTheLevelLabelAndTheMoneyCounter) {
    Draw(30);
    Keep("game_first_level.png");
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    // The road: most of the lower middle of the screen is lit asphalt.
    const auto* asphalt = engine::Resources::Load<engine::Material>("Materials/Level/Asphalt");
    ASSERT_NE(asphalt, nullptr);
    const Rgb road = LitFromAbove(*asphalt);
    const Box lowerMiddle{kW * 3 / 10, kH * 86 / 100, kW * 7 / 10, kH * 98 / 100};
    EXPECT_GT(Count(lowerMiddle, [&](Rgb c) { return Near(c, road, 12); }), lowerMiddle.Area() * 6 / 10)
        << "expected " << road << ", the middle is " << At(kW / 2, kH * 92 / 100);

    // The bus: where its body projects, its yellow fills a good part of the box, and no other part
    // of the lower half is yellow.
    auto* player = Korvane::Runner::PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    engine::Transform* shell = player->gameObject().transform().Find("Body/Scale/Shell");
    ASSERT_NE(shell, nullptr);
    const auto* shellRenderer = shell->gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(shellRenderer, nullptr);
    const Box bus = ProjectedBox(*camera, shellRenderer->bounds());
    ASSERT_GT(bus.Area(), 40 * 40) << "the bus is too small to read on a phone";
    EXPECT_GE(bus.x0, 0);
    EXPECT_LE(bus.x1, kW);
    const auto yellow = [](Rgb c) { return c.r > 170 && c.g > 120 && c.b < 110 && c.r - c.b > 110; };
    EXPECT_GT(Count(bus, yellow), bus.Area() / 4)
        << "bus box " << bus.x0 << "," << bus.y0 << " - " << bus.x1 << "," << bus.y1;
    const Box belowBus{0, bus.y1 + 4, kW, kH};
    EXPECT_LT(Count(belowBus, yellow), 50);

    // The level label says "Level 1" in its own colour, spread across the label like letters.
    auto* main = Panel<MOLVE::UIFramework::MainPanel>();
    ASSERT_NE(main, nullptr);
    engine::ui::Text* level = main->levelTxt.Get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), "Level 1");
    const auto* levelRect = level->gameObject().GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(levelRect, nullptr);
    const Box label = ScreenBox(*levelRect);
    const Rgb ink = ToRgb(level->color());
    const auto inked = [&](Rgb c) { return Near(c, ink, 40); };
    EXPECT_GT(Columns(label, inked), (label.x1 - label.x0) / 4) << "ink " << ink;
    EXPECT_GT(Count(label, inked), 150);
    // Letters, not a filled box.
    EXPECT_LT(Count(label, inked), label.Area() * 6 / 10);

    // The money counter: "0" drawn in its label, beside the coin.
    engine::ui::Text* money = main->MoneyCount.Get();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->text(), "0");
    const Box counter = ScreenBox(*money->gameObject().GetComponent<engine::ui::RectTransform>());
    const Rgb moneyInk = ToRgb(money->color());
    EXPECT_GT(Count(counter, [&](Rgb c) { return Near(c, moneyInk, 40); }), 40) << "ink " << moneyInk;
    ASSERT_NE(main->MoneyRect.Get(), nullptr);
    const Box coinArea = ScreenBox(*main->MoneyRect.Get());
    const auto gold = [](Rgb c) { return c.r > 200 && c.g > 140 && c.g < 230 && c.b < 90; };
    EXPECT_GT(Count(coinArea, gold), 200) << "no coin beside the counter";
}

TEST_F(GameFrames, CompletePanelAfterTheFirstLevelIsWon) {
    // The bot plays the level undrawn; it stops touching once the complete panel shows.
    Korvane::Gameplay::AutoPlayer bot(input, nullptr);
    auto* complete = Panel<MOLVE::UIFramework::CompletePanel>();
    ASSERT_NE(complete, nullptr);
    const auto shown = [&] {
        const engine::ui::CanvasGroup* group = complete->group.Get();
        return group != nullptr && group->alpha() > 0.99f;
    };
    int frames = 0;
    while (!shown() && frames < 60 * 180) {
        bot.Tick();
        world->Step();
        ++frames;
    }
    ASSERT_TRUE(shown()) << "no complete panel after " << frames << " frames, state " << State();
    // Until the reward has counted up and the collect button is offered.
    engine::ui::Button* collect = complete->GetBtn.Get();
    ASSERT_NE(collect, nullptr);
    ASSERT_TRUE(world->StepUntil([&] { return collect->gameObject().ActiveInHierarchy(); }, 300));
    Draw(20);
    Keep("game_complete_panel.png");

    // The reward label shows the counted reward in its colour.
    engine::ui::Text* earned = complete->EarnValue.Get();
    ASSERT_NE(earned, nullptr);
    EXPECT_GT(complete->rewardCount, 0);
    EXPECT_EQ(earned->text(), MOLVE::UIFramework::CompletePanel::EarnText(complete->rewardCount));
    const Box reward = ScreenBox(*earned->gameObject().GetComponent<engine::ui::RectTransform>());
    const Rgb ink = ToRgb(earned->color());
    const auto inked = [&](Rgb c) { return Near(c, ink, 40); };
    EXPECT_GT(Count(reward, inked), 150) << "ink " << ink;
    EXPECT_GT(Columns(reward, inked), (reward.x1 - reward.x0) / 5);

    // The collect button is on screen in its colour, with its caption.
    const auto* buttonImage = collect->gameObject().GetComponent<engine::ui::Image>();
    ASSERT_NE(buttonImage, nullptr);
    const Box button = ScreenBox(*collect->gameObject().GetComponent<engine::ui::RectTransform>());
    EXPECT_GE(button.x0, 0);
    EXPECT_LE(button.x1, kW);
    EXPECT_GE(button.y0, 0);
    EXPECT_LE(button.y1, kH);
    const Rgb face = ToRgb(buttonImage->color());
    EXPECT_GT(Count(button, [&](Rgb c) { return Near(c, face, 40); }), button.Area() / 3) << "face " << face;
    // The celebration runs: confetti is in the air.
    EXPECT_GT(renderer->Stats().particles, 0);
}

// The share of the frame taken by its most common colour (channels in steps of 8): a blank frame is
// nearly all one colour, a level is many.
double DominantShare(const engine::PixelImage& image) {
    std::vector<int> counts(1 << 15, 0);
    const std::size_t pixels = image.rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        ++counts[static_cast<std::size_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3))];
    }
    return static_cast<double>(*std::max_element(counts.begin(), counts.end())) / static_cast<double>(pixels);
}

// How far a frame moved from the one before: the mean of the channel differences, 0 to 255.
double MeanChange(const engine::PixelImage& a, const engine::PixelImage& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    // NOLINTNEXTLINE(bugprone-integer-division): exact, four bytes to a pixel
    return sum / static_cast<double>(a.rgba.size() / 4 * 3);
}

TEST_F(GameFrames, ALevelChangeDissolvesFromTheWonLevelIntoTheNextWithNoBlankFrame) {
    Korvane::Gameplay::AutoPlayer bot(input, nullptr);
    auto* complete = Panel<MOLVE::UIFramework::CompletePanel>();
    ASSERT_NE(complete, nullptr);
    int frames = 0;
    while (!complete->GetBtn->gameObject().ActiveInHierarchy() && frames < 60 * 180) {
        bot.Tick();
        world->Step();
        ++frames;
    }
    ASSERT_TRUE(complete->GetBtn->gameObject().ActiveInHierarchy()) << "no collect button, state " << State();
    // Every frame from the collect (the bot taps it) until the next level has settled is drawn.
    world->SetRenderer(renderer.get());
    engine::PixelImage before, middle;
    double worstShare = 0, worstChange = 0;
    int worstShareFrame = -1, worstChangeFrame = -1, held = 0, dissolving = 0, afterPlay = 0;
    for (int i = 0; i < 60 * 6 && afterPlay < 60; ++i) {
        bot.Tick();
        world->Step();
        ASSERT_TRUE(renderer->ReadPixels(frame));
        if (renderer->Holding()) ++held;
        if (renderer->Dissolving()) {
            if (++dissolving == 12) middle = frame;
        }
        if (State() == "Play 1") ++afterPlay;
        const double share = DominantShare(frame);
        if (share > worstShare) {
            worstShare = share;
            worstShareFrame = i;
        }
        if (!before.rgba.empty()) {
            const double change = MeanChange(before, frame);
            if (change > worstChange) {
                worstChange = change;
                worstChangeFrame = i;
            }
        }
        before = frame;
    }
    world->SetRenderer(&nullRenderer);
    Keep("level_change_next_level.png");
    if (!middle.rgba.empty()) {
        EXPECT_TRUE(WritePng(ArtefactPath("level_change_dissolving.png"), middle));
    }

    ASSERT_EQ(afterPlay, 60) << "the next level never came, state " << State();
    EXPECT_EQ(Panel<MOLVE::UIFramework::MainPanel>()->levelTxt->text(), "Level 2");
    // The world being torn down and rebuilt is never shown: no frame is mostly one colour.
    // (The asphalt alone takes over 40% of a level frame; a blank one is over 80% one colour.)
    EXPECT_LT(worstShare, 0.6) << "frame " << worstShareFrame << " is blank";
    // No cut: the won level gives way to the next over many frames, none changing much at once.
    EXPECT_LT(worstChange, 12.0) << "frame " << worstChangeFrame << " jumps";
    EXPECT_GT(held, 0);
    EXPECT_GE(dissolving, 20);
}

}  // namespace
}  // namespace windowtest
