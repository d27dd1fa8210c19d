/*
 * Renders small scenes through the real renderer and checks the pixels read back together with the
 * frame's statistics. Each test places a camera and objects, calls RenderFrame, and then looks at
 * chosen pixels, draw counts or both. Together they cover sky, culling, batching, mesh upload,
 * blending, labels and particles. Pixel rows count from the top while the engine's screen points
 * count from the bottom, so projected points are flipped before they are looked up.
 */
#include <gtest/gtest.h>

#include <utility>

#include "WindowTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace windowtest {
namespace {

using engine::Color;
using engine::Vector3;

class SceneRendering : public GlSceneTest {
protected:
    // Makes a gradient material and installs it as the skybox in the global render settings, so it
    // takes effect from the next frame drawn.
    void GradientSky(Color top, Color bottom) {
        sky = &MakeMaterial(Color::white, "Skybox/Gradient");
        sky->SetColor("_TopColor", top);
        sky->SetColor("_BottomColor", bottom);
        engine::RenderSettings::SetSkybox(sky);
    }
    // The material GradientSky made last, or null before its first call.
    engine::Material* sky = nullptr;
};

// One lit scene with sky, ambient light and sun together. The thresholds are wide because the
// cube's exact shade depends on the lighting sums.
TEST_F(SceneRendering, ColouredCubeInTheMiddleUnderAGradientSky) {
    ASSERT_TRUE(ready);
    GradientSky(Color{0, 0, 1, 1}, Color{1, 1, 0, 1});
    engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    engine::RenderSettings::SetAmbientLight(Color{0.2f, 0.2f, 0.2f, 1});
    MakeCamera(Vector3(0, 0, -5));
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform().SetRotation(engine::Quat::Euler(0, 0, 0));
    sun->AddComponent<engine::Light>()->color = Color::white;
    MakeCube(Vector3(0, 0, 0), MakeMaterial(Color{1, 0, 0, 1}));
    RenderFrame();
    SaveArtefact("window_scene.png");

    // The light shines along +Z onto the cube's face towards the camera: full red plus ambient.
    const Rgb centre = At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 230) << centre;
    EXPECT_LT(centre.g, 70) << centre;
    EXPECT_LT(centre.b, 70) << centre;
    // Looking level, the horizon row beside the cube is the bottom colour; the top row looks 30
    // degrees up (half the field of view), halfway to the top colour.
    EXPECT_TRUE(Near(At(2, kHeight / 2 + 2), Rgb{255, 255, 0}, 12)) << At(2, kHeight / 2 + 2);
    // Halfway between blue (0, 0, 255) and yellow (255, 255, 0) is grey, about 128 in each
    // channel. The sine of 30 degrees is 0.5, which fits a blend that follows the height of the
    // view direction.
    const Rgb top = At(kWidth / 2, 0);
    EXPECT_TRUE(Near(top, Rgb{128, 128, 128}, 16)) << top;
    // Below the horizon stays the bottom colour.
    EXPECT_TRUE(Near(At(2, kHeight - 1), Rgb{255, 255, 0}, 4)) << At(2, kHeight - 1);
}

// A camera tilt and projection, and whether the view then lies wholly below the horizon.
struct HorizonCase {
    float pitchDegrees;  // positive looks down
    bool orthographic;
    bool belowHorizon;
};

// Adds only the parameter interface, because the scene fixture is already a test class;
// TestWithParam would bring in a second test base.
class SkyHorizon : public SceneRendering, public ::testing::WithParamInterface<HorizonCase> {};

// With a 60 degree vertical view the top edge looks 30 degrees above the middle of the view.
TEST_P(SkyHorizon, AViewIsBelowTheHorizonOnlyWhenItsTopEdgeLooksDown) {
    ASSERT_TRUE(ready);
    // Neither the height of 10 nor the turn of 20 degrees to the side may change the answer; only
    // the tilt and the projection do.
    engine::GameObject& go = MakeCamera(Vector3(0, 10, 0));
    go.transform().SetRotation(engine::Quat::Euler(GetParam().pitchDegrees, 20, 0));
    auto* camera = go.GetComponent<engine::Camera>();
    camera->orthographic = GetParam().orthographic;
    const engine::Matrix4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    EXPECT_EQ(engine::gl::GlRenderer::SkyBelowHorizon(viewProjection, camera->orthographic,
                                                      go.transform().Forward()),
              GetParam().belowHorizon);
}

// Tilted 31 degrees down, the top edge looks 1 degree below the horizon; at 29 it looks 1 degree
// above. An orthographic view has one direction for the whole picture, so its own tilt decides,
// and a level view counts as below because the horizon already has the bottom colour.
INSTANTIATE_TEST_SUITE_P(SceneRendering, SkyHorizon,
                         ::testing::Values(HorizonCase{50, false, true}, HorizonCase{31, false, true},
                                           HorizonCase{29, false, false}, HorizonCase{0, false, false},
                                           HorizonCase{-40, false, false}, HorizonCase{10, true, true},
                                           HorizonCase{0, true, true}, HorizonCase{-10, true, false}));

// Draws the same scene at two tilts. At 20 degrees down the top edge looks 10 degrees above the
// horizon and shows the gradient; at 50 it looks 20 degrees below and the sky is one flat colour.
TEST_F(SceneRendering, LookingDownTheSkyIsItsBottomColourWithoutAPassOfItsOwn) {
    ASSERT_TRUE(ready);
    GradientSky(Color{0, 0, 1, 1}, Color{1, 1, 0, 1});
    engine::GameObject& go = MakeCamera(Vector3(0, 6, -5));
    MakeCube(Vector3(0, 0, 0), MakeMaterial(Color{1, 0, 0, 1}, "Unlit/Color"));
    // Nearly level the top of the view shows the gradient; that frame draws the sky pass.
    go.transform().SetRotation(engine::Quat::Euler(20, 0, 0));
    RenderFrame();
    // Kept as a number before the next frame is drawn, since the statistics then describe that
    // frame.
    const int withSky = renderer->Stats().drawCalls;
    EXPECT_FALSE(Near(At(kWidth / 2, 0), Rgb{255, 255, 0}, 12)) << At(kWidth / 2, 0);

    go.transform().SetRotation(engine::Quat::Euler(50, 0, 0));
    RenderFrame();
    SaveArtefact("window_sky_below_horizon.png");
    // The cube is in view both times, so the one draw saved is the sky's.
    EXPECT_EQ(renderer->Stats().drawCalls, withSky - 1);
    // A tolerance of 1 suits a flat clear colour; a remaining trace of the gradient would exceed
    // it in the top row.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{kWidth / 2, 2},
                               std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(Near(At(x, y), Rgb{255, 255, 0}, 1)) << x << "," << y << ": " << At(x, y);
    // The cube still stands in front of it.
    EXPECT_TRUE(AnyNear(0, 0, kWidth - 1, kHeight - 1, Rgb{255, 0, 0}, 4));
}

// No skybox is installed here, so both the corner and the centre must show the camera's own
// colour.
TEST_F(SceneRendering, WithoutSkyTheCameraClearsToItsBackground) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5)).GetComponent<engine::Camera>()->backgroundColor = Color{0, 1, 0, 1};
    RenderFrame();
    EXPECT_TRUE(Near(At(5, 5), Rgb{0, 255, 0}, 2)) << At(5, 5);
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), Rgb{0, 255, 0}, 2));
}

// Two equal quads stand side by side and one is turned round, so only the facing can explain a
// difference between them.
TEST_F(SceneRendering, BackFacesAreCulledAndFrontFacesDrawn) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    engine::Material& white = MakeMaterial(Color::white, "Unlit/Color");
    // A quad faces -Z, towards a camera looking along +Z; turned round it shows its back.
    engine::GameObject* front = engine::GameObject::Create("Front");
    front->transform().SetPosition(Vector3(-0.8f, 0, 0));
    front->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Quad);
    front->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&white);
    engine::GameObject* back = engine::GameObject::Create("Back");
    back->transform().SetPosition(Vector3(0.8f, 0, 0));
    back->transform().SetRotation(engine::Quat::Euler(0, 180, 0));
    back->AddComponent<engine::MeshFilter>()->SetPrimitive(engine::PrimitiveType::Quad);
    back->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&white);
    RenderFrame();
    const engine::Camera* camera = engine::Camera::main();
    // Projecting the centres avoids fixed pixel numbers that would go wrong with another frame
    // size or field of view.
    const Vector3 f = camera->WorldToScreenPoint(Vector3(-0.8f, 0, 0));
    const Vector3 b = camera->WorldToScreenPoint(Vector3(0.8f, 0, 0));
    EXPECT_TRUE(Near(At(static_cast<int>(f.x), kHeight - static_cast<int>(f.y)), Rgb{255, 255, 255}, 2));
    // The quad turned away must leave the black background showing.
    EXPECT_TRUE(Near(At(static_cast<int>(b.x), kHeight - static_cast<int>(b.y)), Rgb{0, 0, 0}, 2));
}

// 300 objects share one mesh and one base material, but 30 of them get a colour of their own. They
// must still form one batch, so the colour has to travel with each object and not split the draw.
TEST_F(SceneRendering, ManyRenderersOfOneMeshCostOneDrawEvenWithTheirOwnColours) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 5, -30));
    engine::Material& shared = MakeMaterial(Color{0.9f, 0.5f, 0.2f, 1});
    // Owned by the test and handed to the mesh filters as a plain pointer, so it has to outlive
    // the frame drawn below.
    std::unique_ptr<engine::Mesh> body = engine::Primitives::Capsule(Vector3(0.4f, 1.0f, 0.4f), 8, 4);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject* p = engine::GameObject::Create("Passenger");
        const int row = i / 20;  // rows of twenty
        p->transform().SetPosition(Vector3(static_cast<float>(i % 20) - 10.0f, 0, static_cast<float>(row)));
        p->AddComponent<engine::MeshFilter>()->SetSharedMesh(body.get());
        auto* r = p->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(&shared);
        // Every tenth passenger has its own copy in another colour.
        if (i % 10 == 0) r->material()->color = Color{0.1f, 0.3f, 0.9f, 1};
    }
    RenderFrame();
    const engine::gl::FrameStats& stats = renderer->Stats();
    EXPECT_EQ(stats.meshObjects, 300);
    EXPECT_EQ(stats.batches, 1);
    // Leaves room for up to two draws besides the batch itself.
    EXPECT_LE(stats.drawCalls, 3);
}

// Here the meshes are separate objects with equal contents, so batching has to go by what a mesh
// holds, not by its address.
TEST_F(SceneRendering, ObjectsWithTheirOwnCopyOfOnePrimitiveShareOneDraw) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 5, -30));
    engine::Material& shared = MakeMaterial(Color{0.9f, 0.5f, 0.2f, 1});
    // As content builds them: every object its own primitive mesh of the same shape.
    for (int i = 0; i < 200; ++i) {
        const int row = i / 20;  // rows of twenty
        MakeCube(Vector3(static_cast<float>(i % 20) - 10.0f, 0, static_cast<float>(row)), shared, 0.5f);
    }
    MakeCube(Vector3(0, 3, 0), shared, 0.8f);  // another shape: another draw
    RenderFrame();
    const engine::gl::FrameStats& stats = renderer->Stats();
    EXPECT_EQ(stats.meshObjects, 201);
    // The 200 cubes of size 0.5 make one batch and the single cube of size 0.8 the other.
    EXPECT_EQ(stats.batches, 2);
}

// Equal meshes may share one copy on the GPU, so changing one must part it from the other instead
// of changing both.
TEST_F(SceneRendering, EditingOneOfTwoEqualMeshesLeavesTheOtherAlone) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    engine::Material& white = MakeMaterial(Color::white, "Unlit/Color");
    engine::GameObject& left = MakeCube(Vector3(-1, 0, 0), white, 0.5f);
    MakeCube(Vector3(1, 0, 0), white, 0.5f);
    RenderFrame();
    const engine::Camera* camera = engine::Camera::main();
    // Returns the pixel at a world point. The row is counted from the top, so a screen height of 0
    // becomes the last row, kHeight - 1.
    const auto pixel = [&](const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    };
    ASSERT_TRUE(Near(pixel(Vector3(-1, 0, 0)), Rgb{255, 255, 255}, 2));
    ASSERT_TRUE(Near(pixel(Vector3(1, 0, 0)), Rgb{255, 255, 255}, 2));
    // The left cube's mesh is lifted by one unit; the right one shared its GPU copy until now.
    engine::Mesh* mesh = left.GetComponent<engine::MeshFilter>()->mesh();
    // The cube spans -0.25 to 0.25 in height, and after the lift 0.75 to 1.25. So its old centre
    // must turn black and the point one unit higher white.
    for (Vector3& p : mesh->positions) p.y += 1.0f;
    // Editing the positions does not tell the renderer anything; this call marks the mesh so that
    // the next frame uses the new vertices.
    mesh->MarkChanged();
    RenderFrame();
    EXPECT_TRUE(Near(pixel(Vector3(-1, 0, 0)), Rgb{0, 0, 0}, 2)) << pixel(Vector3(-1, 0, 0));
    EXPECT_TRUE(Near(pixel(Vector3(-1, 1, 0)), Rgb{255, 255, 255}, 2)) << pixel(Vector3(-1, 1, 0));
    EXPECT_TRUE(Near(pixel(Vector3(1, 0, 0)), Rgb{255, 255, 255}, 2)) << "the other cube moved too";
    // The contents now differ, so the two cubes can no longer share a draw.
    EXPECT_EQ(renderer->Stats().batches, 2);
}

// Three cubes each fail a different side of the view, and a fourth straddles its edge. Testing
// only the centre of an object would wrongly drop that fourth one.
TEST_F(SceneRendering, MeshesOutsideTheViewAreNotDrawnAndOnesAtItsEdgeAre) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    engine::Material& white = MakeMaterial(Color::white, "Unlit/Color");
    MakeCube(Vector3(0, 0, -10), white);   // behind the camera
    MakeCube(Vector3(40, 0, 0), white);    // far to the right
    MakeCube(Vector3(0, 0, 5000), white);  // past the far plane
    // Its centre is outside the left edge, its right half inside.
    const engine::Camera* camera = engine::Camera::main();
    // The depth of 5 is the distance from the camera at z -5 to the plane at z 0 where the cube
    // stands, so this is the world point on the left edge of the picture there.
    const Vector3 edge = camera->ScreenToWorldPoint(Vector3(0, kHeight / 2.0f, 5.0f));
    // The centre is 0.3 outside and the cube reaches 0.5 to each side, which leaves a strip 0.2
    // wide in view.
    MakeCube(Vector3(edge.x - 0.3f, 0, 0), white);
    RenderFrame();
    // Three culled and one drawn account for the four cubes, so none is lost or counted twice.
    EXPECT_EQ(renderer->Stats().culled, 3);
    EXPECT_EQ(renderer->Stats().meshObjects, 1);
    EXPECT_TRUE(Near(At(1, kHeight / 2), Rgb{255, 255, 255}, 2)) << At(1, kHeight / 2);
}

// The first frame puts the mesh on the GPU. The second shows whether the edit reaches it, since a
// stale copy would still fill the centre with white.
TEST_F(SceneRendering, ChangedMeshIsUploadedAgain) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    engine::GameObject& cube = MakeCube(Vector3(0, 0, 0), MakeMaterial(Color::white, "Unlit/Color"));
    RenderFrame();
    ASSERT_TRUE(Near(At(kWidth / 2, kHeight / 2), Rgb{255, 255, 255}, 2));
    // What a deformer does: rewrite the vertices in place and say so.
    engine::Mesh* mesh = cube.GetComponent<engine::MeshFilter>()->mesh();
    // Moves the cube 3 to the right, well clear of the centre, which must then show the
    // background.
    for (Vector3& p : mesh->positions) p.x += 3.0f;
    mesh->MarkChanged();
    RenderFrame();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), Rgb{0, 0, 0}, 2)) << At(kWidth / 2, kHeight / 2);
}

TEST_F(SceneRendering, TransparentMaterialBlendsOverWhatIsBehind) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    MakeCube(Vector3(0, 0, 2), MakeMaterial(Color{0, 0, 1, 1}, "Unlit/Color"), 2.0f);
    // Stands nearer the camera than the blue cube. Half of red over half of blue gives about 128
    // and 127; drawn in the wrong order or without blending, one of the two would come out near 0
    // or 255.
    MakeCube(Vector3(0, 0, -1), MakeMaterial(Color{1, 0, 0, 0.5f}, "Unlit/Color"), 1.0f);
    RenderFrame();
    const Rgb c = At(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(c.r, 128, 6) << c;
    EXPECT_NEAR(c.b, 127, 6) << c;
}

TEST_F(SceneRendering, WorldLabelsShowThroughTheGlassInFrontOfThem) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    // A gate's glass, and its label standing just in front of it.
    engine::Material& glass = MakeMaterial(Color{1, 0, 0, 1}, "Unlit/Color");
    // The colour keeps an alpha of 1, so glass painted over the label would leave none of its
    // blue. Any blue found below therefore shows that the label came out on top.
    glass.transparent = true;
    MakeCube(Vector3(0, 0, 0), glass, 3.0f);
    engine::GameObject* label = engine::GameObject::Create("Label");
    // The glass is 3 wide, so its near face is at -1.5 and the label stands 0.1 in front of it.
    label->transform().SetPosition(Vector3(0, 0, -1.6f));
    // Shrinks interface units to world size: 300 by 200 becomes 3 by 2 and the font size of 150
    // becomes 1.5.
    label->transform().SetLocalScale(Vector3(0.01f));
    engine::ui::RectTransform::Require(*label).SetSizeDelta(engine::Vector2(300, 200));
    auto* text = label->AddComponent<engine::ui::Text>();
    text->SetText("+2");
    text->SetFontSize(150);
    text->SetColor(Color{0, 0, 1, 1});
    RenderFrame();
    const int w = kWidth, h = kHeight;
    // Searches the middle of the picture and not a single pixel, because where the strokes fall
    // depends on the font.
    EXPECT_TRUE(AnyNear(w / 4, h / 3, w * 3 / 4, h * 2 / 3, Rgb{0, 0, 255}, 30))
        << "the glass veils the label";
}

TEST_F(SceneRendering, CullingMaskHidesOtherLayers) {
    ASSERT_TRUE(ready);
    // Has the bit of each layer set except that of layer 7, which the cube is put on.
    MakeCamera(Vector3(0, 0, -5)).GetComponent<engine::Camera>()->cullingMask = ~(1 << 7);
    MakeCube(Vector3(0, 0, 0), MakeMaterial(Color::white, "Unlit/Color")).SetLayer(7);
    RenderFrame();
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), Rgb{0, 0, 0}, 2));
    // The hidden cube must be left out of the work as well, not merely be invisible.
    EXPECT_EQ(renderer->Stats().meshObjects, 0);
}

TEST_F(SceneRendering, ParticlesAreDrawnAroundTheirSystem) {
    ASSERT_TRUE(ready);
    MakeCamera(Vector3(0, 0, -5));
    engine::GameObject* fx = engine::GameObject::Create("Fx");
    auto* system = fx->AddComponent<engine::ParticleSystem>();
    // Without speed the five particles stay at the origin, and with a size of 1 they cover the
    // centre pixel.
    system->main.startSpeed = 0;
    system->main.startSize = 1.0f;
    system->main.startColor = Color{0, 1, 0, 1};
    // The same as the start colour, so the pixel does not depend on how old the particles are when
    // the frame is drawn.
    system->main.endColor = Color{0, 1, 0, 1};
    system->main.burstCount = 5;
    system->Play();
    RenderFrame();
    EXPECT_EQ(renderer->Stats().particles, 5);
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), Rgb{0, 255, 0}, 8)) << At(kWidth / 2, kHeight / 2);
}

}  // namespace
}  // namespace windowtest
