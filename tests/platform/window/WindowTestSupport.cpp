/*
 * Gives tests a real GL ES 3 renderer to draw with and ways to check the resulting pixels. SetUp
 * asks NoGlEs3Reason whether a context can be made and skips the test if not; otherwise it opens
 * the window, prepares the renderer and attaches it to the world. The Make functions then fill the
 * scene, and RenderFrame steps the world and stores the picture in `frame`. At, AnyNear and
 * SaveArtefact read that stored picture, so RenderFrame has to come before them.
 */
#include "WindowTestSupport.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include <stb_image_write.h>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace windowtest {

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Each channel is compared alone and the limit is inclusive: with tolerance 5, 250 matches 255 and
// 249 does not.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

const std::string& NoGlEs3Reason() {
    // A function-local static runs the probe on the first call and keeps its answer for the rest
    // of the process.
    static const std::string reason = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Window probe;
        engine::WindowConfig config;
        config.width = 16;
        config.height = 16;
        if (probe.Open(config)) return std::string();
        // The message is copied into the result before `probe` is destroyed, so closing it cannot
        // replace SDL's text.
        return "no GL ES 3 context can be created here: " + std::string(SDL_GetError());
    }();
    return reason;
}

std::string ArtefactPath(const std::string& name) {
    // The game binary sits at the top of the build tree.
    const std::filesystem::path dir = std::filesystem::path(CROWDBUS_BINARY).parent_path() / "test-artefacts";
    std::error_code ec;
    // The error_code overload reports failure without throwing; a missing folder then shows up as
    // a failed write in SaveArtefact.
    std::filesystem::create_directories(dir, ec);
    return (dir / name).string();
}

bool WritePng(const std::string& path, const engine::PixelImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) !=
           0;
}

void GlSceneTest::SetUp() {
    if (!NoGlEs3Reason().empty()) GTEST_SKIP() << NoGlEs3Reason();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::RenderSettings::Reset();
    engine::WindowConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(window.Open(config)) << "the probe made a context, this window did not: " << SDL_GetError();
    engine::Screen::SetSize(kWidth, kHeight);
    renderer = std::make_unique<engine::gl::GlRenderer>();
    ready = renderer->Init();
    ASSERT_TRUE(ready);
    renderer->SetPresent(false);
    world.SetRenderer(renderer.get());
}

// Members die in reverse order, so the renderer would go before the world that points to it.
// Detaching it first prevents that, and resetting it here destroys it while the window is still
// there. The render settings and screen size are shared by the process, so they are put back for
// the next test.
GlSceneTest::~GlSceneTest() {
    world.SetRenderer(nullptr);
    renderer.reset();
    engine::RenderSettings::Reset();
    engine::Screen::SetSize(1080, 1920);
}

void GlSceneTest::RenderFrame() {
    world.Step();
    ASSERT_TRUE(renderer->ReadPixels(frame));
}

// Four bytes per pixel, rows from the top: x 2, y 1 in a frame 180 wide starts at byte (180 + 2) *
// 4 = 728. The point must lie inside the frame.
Rgb GlSceneTest::At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)) *
        4;
    return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
}

// x1 and y1 are exclusive, so an empty rectangle finds nothing.
bool GlSceneTest::AnyNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(At(x, y), colour, tolerance)) return true;
    return false;
}

void GlSceneTest::SaveArtefact(const std::string& name) const {
    EXPECT_TRUE(WritePng(ArtefactPath(name), frame)) << ArtefactPath(name);
}

engine::Material& GlSceneTest::MakeMaterial(const engine::Color& color, const std::string& shader) {
    // Each material has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    materials.push_back(std::make_unique<engine::Material>());
    materials.back()->color = color;
    materials.back()->shader = shader;
    return *materials.back();
}

engine::GameObject& GlSceneTest::MakeCamera(const engine::Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create("Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(position);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color{0, 0, 0, 1};
    return *go;
}

engine::GameObject& GlSceneTest::MakeCube(const engine::Vector3& position, engine::Material& material,
                                          float size) {
    engine::GameObject* go = engine::GameObject::Create("Cube");
    go->transform().SetPosition(position);
    go->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Box, {engine::Vector3(size)});
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&material);
    return *go;
}

}  // namespace windowtest
