/*
 * Checks drawing the scene at a reduced scale and, alongside it, the renderer's helpers for scaled
 * sizes, software renderer names, shaders built on demand and collecting a scene. The size and
 * name tests call static functions and need no window. The others use a fixture that sets up a
 * scene, renders a frame and reads pixels back. The scaled scene must grow coarser while the frame
 * size and the interface stay as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "WindowTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace windowtest {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using engine::gl::GlRenderer;
namespace ui = engine::ui;

// One side of the screen in pixels, a scale, and the side the scene is then drawn at.
struct SizeCase {
    int size;
    float scale;
    int expected;
};

class ScaledSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaledSizes, RoundToWholePixelsOfAtLeastOne) {
    EXPECT_EQ(GlRenderer::ScaledSize(GetParam().size, GetParam().scale), GetParam().expected);
}

// 961 at half is 480.5 and rounds up to 481. A side of 1 at a quarter would round to 0, so the
// lower limit of 1 applies. A scale of 1.5 leaves 540 as it is: the scene is not drawn larger than
// the screen.
INSTANTIATE_TEST_SUITE_P(RenderScale, ScaledSizes,
                         ::testing::Values(SizeCase{540, 1.0f, 540}, SizeCase{540, 0.5f, 270},
                                           SizeCase{960, 0.75f, 720}, SizeCase{961, 0.5f, 481},
                                           SizeCase{1, 0.25f, 1}, SizeCase{3, 0.25f, 1},
                                           SizeCase{540, 1.5f, 540}));

// The Radeon name also contains LLVM, as the llvmpipe one does, so searching for that word would
// take a real graphics card for a software renderer.
TEST(RenderScale, SoftwareRasterisersAreKnownByTheirNames) {
    EXPECT_TRUE(GlRenderer::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(GlRenderer::IsSoftwareRenderer("softpipe"));
    EXPECT_TRUE(GlRenderer::IsSoftwareRenderer("Google SwiftShader"));
    EXPECT_FALSE(GlRenderer::IsSoftwareRenderer("Mali-G78"));
    EXPECT_FALSE(GlRenderer::IsSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
    EXPECT_FALSE(GlRenderer::IsSoftwareRenderer(""));
}

// A red cube over a black background with a green interface rectangle beside it.
class ScaledScene : public GlSceneTest {
protected:
    // The cube's shader is unlit, so its red does not depend on the light. The panel is anchored
    // and pivoted at the bottom left with a constant pixel size, so it covers columns 21 to 33 and
    // the 40 rows that begin 20 above the bottom.
    void Build() {
        MakeCamera(Vector3(0, 0, -5));
        engine::GameObject::Create("Sun")->AddComponent<engine::Light>()->color = Color::white;
        MakeCube(Vector3(0, 0, 0), MakeMaterial(Color{1, 0, 0, 1}, "Unlit/Color"));
        engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->AddComponent<ui::Canvas>()->SetUiScaleMode(ui::Canvas::ScaleMode::ConstantPixelSize);
        engine::GameObject* go = engine::GameObject::Create("Panel", &canvasObject->transform());
        ui::RectTransform& rect = ui::RectTransform::Require(*go);
        rect.SetAnchorMin(Vector2(0, 0));
        rect.SetAnchorMax(Vector2(0, 0));
        rect.SetPivot(Vector2(0, 0));
        rect.SetAnchoredPosition(Vector2(kPanelLeft, 20));
        rect.SetSizeDelta(Vector2(13, 40));
        go->AddComponent<ui::Image>()->SetColor(Color{0, 1, 0, 1});
    }
    // Pixels along the middle row whose red is neither the cube's nor the background's.
    int BlendedCubeEdgePixels() const {
        // Counts red values between 31 and 224. Green panel pixels have no red and so are not
        // counted.
        int blended = 0;
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = At(x, kHeight / 2);
            if (c.r > 30 && c.r < 225) ++blended;
        }
        return blended;
    }
    // Neither 21 nor the right edge at 34 is a multiple of 4, so a panel drawn at quarter scale
    // would have blurred edges and fail the test.
    static constexpr int kPanelLeft = 21;
};

// Renders the same scene twice, first at full scale to learn how many blended edge pixels the cube
// has anyway, then at a quarter.
TEST_F(ScaledScene, AQuarterScaleCoarsensTheSceneButNotTheInterface) {
    ASSERT_TRUE(ready);
    Build();
    renderer->SetRenderScale(1.0f);
    RenderFrame();
    ASSERT_EQ(frame.width, kWidth);
    const int sharpEdges = BlendedCubeEdgePixels();
    const Rgb centre = At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 230) << centre;

    renderer->SetRenderScale(0.25f);
    EXPECT_FLOAT_EQ(renderer->RenderScale(), 0.25f);
    RenderFrame();
    SaveArtefact("window_render_scale_quarter.png");
    // The frame keeps the screen's size, the cube its place and colour, its edges now soft.
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    EXPECT_GT(At(kWidth / 2, kHeight / 2).r, 230) << At(kWidth / 2, kHeight / 2);
    EXPECT_LT(At(2, kHeight / 2).r, 30) << At(2, kHeight / 2);
    // Enlarging the small picture spreads each of the cube's two side edges over more pixels; two
    // more in all is the least that counts as softer.
    EXPECT_GE(BlendedCubeEdgePixels(), sharpEdges + 2);
    // The interface is drawn at full size: its edge falls between two neighbouring pixels.
    const int row = kHeight - 1 - 40;
    // The row is 40 above the bottom, in the middle of the panel's height. Columns 20 and 34 lie
    // just outside it, 21 and 33 are its first and last.
    EXPECT_TRUE(Near(At(kPanelLeft - 1, row), Rgb{0, 0, 0}, 2)) << At(kPanelLeft - 1, row);
    EXPECT_TRUE(Near(At(kPanelLeft, row), Rgb{0, 255, 0}, 2)) << At(kPanelLeft, row);
    EXPECT_TRUE(Near(At(kPanelLeft + 12, row), Rgb{0, 255, 0}, 2)) << At(kPanelLeft + 12, row);
    EXPECT_TRUE(Near(At(kPanelLeft + 13, row), Rgb{0, 0, 0}, 2)) << At(kPanelLeft + 13, row);
}

// The corners matter as much as the centre: if the half-size picture were not stretched over the
// frame, some of them would miss the blue.
TEST_F(ScaledScene, AnEmptyViewAtAScaleFillsTheWholeFrameWithItsBackground) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5)).GetComponent<engine::Camera>()->backgroundColor = Color{0, 0, 1, 1};
    renderer->SetRenderScale(0.5f);
    RenderFrame();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1},
                               std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, kHeight / 2}})
        EXPECT_TRUE(Near(At(x, y), Rgb{0, 0, 255}, 2)) << x << "," << y << ": " << At(x, y);
}

// The version line directly follows the opening bracket because GLSL ES requires it on the first
// line of the source.
constexpr const char* kVertex = R"(#version 300 es
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";
// Uses a name that is not declared, so it has to fail when the driver compiles it.
constexpr const char* kBrokenFragment = R"(#version 300 es
precision mediump float;
out vec4 o_Color;
void main() { o_Color = undefinedName; }
)";

// Build only takes the sources and returns whether both are there; the work waits for the first
// call that needs the program. A null source is refused at once and leaves nothing pending.
TEST_F(ScaledScene, ShadersAreBuiltOnFirstUse) {
    ASSERT_TRUE(ready);
    engine::gl::GlShader shader;
    EXPECT_FALSE(shader.Build("Test/Missing", kVertex, nullptr));
    EXPECT_FALSE(shader.Pending());
    EXPECT_FALSE(shader.IsValid());

    ASSERT_TRUE(shader.Build("Test/White", kVertex, kFragment));
    EXPECT_TRUE(shader.Pending());
    // Asking for the id is the first use and sets off the compile, which is why Pending is checked
    // before and after it. Moving this line changes what the neighbours test.
    EXPECT_NE(shader.Id(), 0u);
    EXPECT_FALSE(shader.Pending());
    EXPECT_TRUE(shader.IsValid());

    // A program that does not compile is tried once and then stays invalid, drawing nothing.
    engine::gl::GlShader broken;
    // Build succeeds even for broken source, since nothing has been compiled yet; the failure
    // shows only in Compile.
    ASSERT_TRUE(broken.Build("Test/Broken", kVertex, kBrokenFragment));
    EXPECT_FALSE(broken.Compile());
    EXPECT_FALSE(broken.Pending());
    EXPECT_EQ(broken.Id(), 0u);
    // -1 is the location OpenGL uses for a uniform that was not found, and setting it has no
    // effect.
    EXPECT_EQ(broken.Uniform("u_Anything"), -1);
}

// The disabled light and the one on an inactive object are created first, so a collector that took
// the first light it met would be wrong.
TEST_F(ScaledScene, TheCollectorFindsTheLightLightMainFinds) {
    ASSERT_TRUE(ready);
    engine::GameObject* off = engine::GameObject::Create("Off");
    off->AddComponent<engine::Light>()->SetEnabled(false);
    engine::GameObject* hidden = engine::GameObject::Create("Hidden");
    hidden->AddComponent<engine::Light>();
    hidden->SetActive(false);
    engine::GameObject* on = engine::GameObject::Create("On");
    auto* light = on->AddComponent<engine::Light>();
    engine::GameObject* second = engine::GameObject::Create("Second");
    second->AddComponent<engine::Light>();
    MakeCamera(Vector3(0, 0, -5));
    MakeCube(Vector3(0, 0, 0), MakeMaterial(Color{1, 0, 0, 1}));
    world.Step();

    engine::gl::SceneCollector collector;
    // Twice: the second walk reads the kinds it learnt in the first.
    for (int pass = 0; pass < 2; ++pass) {
        // One collector serves both passes, so Collect must start its lists afresh; otherwise the
        // camera and renderer counts would be 2 the second time.
        collector.Collect(world);
        EXPECT_EQ(collector.light, light);
        EXPECT_EQ(collector.light, engine::Light::main());
        EXPECT_EQ(collector.cameras.size(), 1u);
        EXPECT_EQ(collector.renderers.size(), 1u);
    }
    // The second light is still on. The collector must let go of the light it held and again agree
    // with Light::main.
    light->SetEnabled(false);
    world.Step();
    collector.Collect(world);
    EXPECT_EQ(collector.light, engine::Light::main());
    EXPECT_NE(collector.light, light);
}

}  // namespace
}  // namespace windowtest
