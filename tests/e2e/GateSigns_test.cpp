// The multiply gate's signs as a player sees them: a x2 and a ÷2 gate side by side at the start of
// a level, drawn by the game's own --screenshot.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// A copy of the game's content whose only level is the fixture, so the pair stands in front of
// the waiting bus.
fs::path ContentWithTheGatePair(const std::string& name) {
    const fs::path assets = FreshDir(name) / "assets";
    fs::copy(CROWDBUS_ASSETS_DIR, assets, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(assets / "Resources" / "Levels"))
        if (entry.path().filename().string().rfind("Level", 0) == 0) fs::remove(entry.path());
    fs::copy_file(fs::path(CROWDBUS_FIXTURES_DIR) / "MulGatePair.json",
                  assets / "Resources" / "Levels" / "Level01.json");
    return assets;
}

Image Shoot(VirtualDisplay& display, const fs::path& assets, const std::string& name) {
    const fs::path data = assets.parent_path() / "data";
    const fs::path png = assets.parent_path() / (name + ".png");
    const Result result = RunGame({"--assets", assets.string(), "--data-dir", data.string(), "--window",
                                   std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames", "150",
                                   "--screenshot", png.string()},
                                  display.GameEnv(), 60);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Image image = LoadPng(png);
    if (!image.Empty()) SavePng(ArtefactPath("e2e_" + name + ".png"), image);
    return image;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// Where the magenta stand-ins for the signs landed, in one half of the picture.
Box MagentaIn(const Image& image, int fromX, int toX) {
    Box box;
    for (int y = 0; y < image.height; ++y)
        for (int x = fromX; x < toX; ++x) {
            if (!Near(image.At(x, y), Rgb{255, 0, 255}, 24)) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

// The share of near-white pixels around a point of the box given as fractions of its size.
double WhiteAround(const Image& image, const Box& box, double u, double v) {
    const int cx = box.x0 + static_cast<int>(u * box.Width());
    const int cy = box.y0 + static_cast<int>(v * box.Height());
    int white = 0, all = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) {
            const Rgb c = image.At(x, y);
            white += std::min({c.r, c.g, c.b}) > 215 ? 1 : 0;
            ++all;
        }
    return static_cast<double>(white) / all;
}

TEST(GateSigns, TheMultiplyAndDivideGatesShowTheirOwnSigns) {
    VirtualDisplay display(1200, 2000);
    ASSERT_TRUE(display.Ok()) << display.Error();

    // First the signs as flat magenta squares, to learn where on screen each one is drawn.
    const fs::path marked = ContentWithTheGatePair("gate-signs-marked");
    for (const char* sign : {"SignMultiply", "SignDivide"})
        std::ofstream(marked / "Resources" / "Materials" / "Level" / (std::string(sign) + ".json"))
            << R"({"asset": "engine::Material", "shader": "Unlit/Color", "color": "#FF00FF"})";
    const Image marks = Shoot(display, marked, "gate_sign_places");
    ASSERT_FALSE(marks.Empty());
    // The x2 gate stands left of the road's middle, the ÷2 gate right of it.
    const Box times = MagentaIn(marks, 0, kWidth / 2);
    const Box divide = MagentaIn(marks, kWidth / 2, kWidth);
    ASSERT_FALSE(times.Empty());
    ASSERT_FALSE(divide.Empty());
    ASSERT_GE(times.Width(), 30) << "the sign is too small to read at this size";
    ASSERT_GE(divide.Width(), 30);

    const fs::path real = ContentWithTheGatePair("gate-signs");
    const Image shot = Shoot(display, real, "gate_signs");
    ASSERT_FALSE(shot.Empty());
    SavePng(ArtefactPath("e2e_gate_sign_times.png"),
            shot.Crop(times.x0, times.y0, times.Width(), times.Height()));
    SavePng(ArtefactPath("e2e_gate_sign_divide.png"),
            shot.Crop(divide.x0, divide.y0, divide.Width(), divide.Height()));

    // A x is white along its diagonals and clear between its arms; a ÷ is white along its bar and
    // at its dots, and clear where a x's arms would be.
    const struct {
        double u, v;
        bool onTimes, onDivide;
    } points[] = {
        {0.5, 0.5, true, true},    {0.25, 0.25, true, false}, {0.75, 0.25, true, false},
        {0.25, 0.75, true, false}, {0.75, 0.75, true, false}, {0.2, 0.5, false, true},
        {0.8, 0.5, false, true},   {0.5, 0.25, false, true},  {0.5, 0.75, false, true},
    };
    for (const auto& p : points) {
        const double onTimes = WhiteAround(shot, times, p.u, p.v);
        const double onDivide = WhiteAround(shot, divide, p.u, p.v);
        if (p.onTimes)
            EXPECT_GE(onTimes, 0.6) << "x sign at " << p.u << ", " << p.v;
        else
            EXPECT_LE(onTimes, 0.2) << "x sign at " << p.u << ", " << p.v;
        if (p.onDivide)
            EXPECT_GE(onDivide, 0.6) << "÷ sign at " << p.u << ", " << p.v;
        else
            EXPECT_LE(onDivide, 0.2) << "÷ sign at " << p.u << ", " << p.v;
    }
    fs::remove_all(marked.parent_path());
    fs::remove_all(real.parent_path());
}

}  // namespace
