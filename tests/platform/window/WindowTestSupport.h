#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace windowtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

// Empty when an offscreen GL ES 3 context can be made here; otherwise why not (asked once per
// process). Rendering tests skip only for this reason.
const std::string& NoGlEs3Reason();

// Where tests leave their pictures: a folder in the build tree, never the source tree.
std::string ArtefactPath(const std::string& name);

// Writes RGBA rows from the top as a PNG; false when it cannot be written.
bool WritePng(const std::string& path, const engine::PixelImage& image);

// An offscreen SDL window (Mesa's EGL) with the GL ES 3 renderer drawing a fresh world on a small
// screen. Every test makes its own scene in code and reads the frame back.
class GlSceneTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;

    GlSceneTest() = default;
    ~GlSceneTest() override;
    void SetUp() override;

    // Steps one frame (which renders it) and reads it back.
    void RenderFrame();
    // The pixel at x from the left, y from the TOP of the frame.
    Rgb At(int x, int y) const;
    // Whether some pixel in the rectangle (top-left based) is within `tolerance` of `colour`.
    bool AnyNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const;
    // Writes the last frame under ArtefactPath as an artefact.
    void SaveArtefact(const std::string& name) const;

    // A material owned by the test.
    engine::Material& MakeMaterial(const engine::Color& color, const std::string& shader = "Standard");
    // A camera at `position` looking along +Z, tagged MainCamera.
    engine::GameObject& MakeCamera(const engine::Vector3& position);
    engine::GameObject& MakeCube(const engine::Vector3& position, engine::Material& material,
                                 float size = 1.0f);

    engine::World world;
    engine::Window window;
    std::unique_ptr<engine::gl::GlRenderer> renderer;
    engine::PixelImage frame;
    std::vector<std::unique_ptr<engine::Material>> materials;
    bool ready = false;
};

bool Near(Rgb a, Rgb b, int tolerance);

}  // namespace windowtest
