/*
 * Builds small interface scenes, renders one frame and compares single pixels or pixel regions
 * with the expected colours. The shared fixture sets up a camera and a canvas whose units equal
 * screen pixels, so the numbers used to place an element can be used again to probe it. Interface
 * coordinates count from the bottom-left, while the region searches take rows from the top, hence
 * the repeated subtractions from kHeight. The closing suite checks how world label sizes are
 * rounded and draws nothing.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/ui/GlyphAtlas.h"
#include "platform/render/gl/ui/GraphicMaterial.h"
#include "platform/render/gl/ui/UiRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include <stb_image_write.h>

#include "platform/core/Paths.h"

namespace windowtest {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

// Interface in screen pixels (constant pixel size) over a black camera.
class UiRendering : public GlSceneTest {
protected:
    UiRendering() {
        MakeCamera(Vector3(0, 0, -10));
        canvasObject = engine::GameObject::Create("Canvas");
        auto* canvas = canvasObject->AddComponent<ui::Canvas>();
        canvas->SetUiScaleMode(ui::Canvas::ScaleMode::ConstantPixelSize);
    }

    // A rectangle with its lower-left corner at (x, y) pixels from the screen's bottom-left.
    engine::GameObject& Element(engine::GameObject& parent, float x, float y, float w, float h) {
        // Anchors and pivot all sit at the lower-left corner, so the anchored position is simply
        // the offset between the two lower-left corners and the size delta is the full size.
        engine::GameObject* go = engine::GameObject::Create("Element", &parent.transform());
        ui::RectTransform& rect = ui::RectTransform::Require(*go);
        rect.SetAnchorMin(Vector2(0, 0));
        rect.SetAnchorMax(Vector2(0, 0));
        rect.SetPivot(Vector2(0, 0));
        const ui::RectTransform* parentRect = parent.GetComponent<ui::RectTransform>();
        // Callers pass screen positions even for nested elements, so the parent's corner is
        // subtracted below. A child at (20, 20) under a parent at (40, 40) gets the anchored
        // position (-20, -20). Directly under the canvas nothing is subtracted.
        const engine::Rect p =
            parentRect != nullptr && &parent != canvasObject ? parentRect->ScreenRect() : engine::Rect{};
        rect.SetAnchoredPosition(Vector2(x - p.x, y - p.y));
        rect.SetSizeDelta(Vector2(w, h));
        return *go;
    }
    ui::Image& ImageAt(engine::GameObject& parent, float x, float y, float w, float h, Color c) {
        auto* image = Element(parent, x, y, w, h).AddComponent<ui::Image>();
        image->SetColor(c);
        return *image;
    }
    // The pixel at x, y counted from the bottom, as the interface counts.
    Rgb Ui(int x, int y) const { return At(x, kHeight - 1 - y); }

    // Element compares parents with this pointer to recognise the canvas itself.
    engine::GameObject* canvasObject = nullptr;
};

TEST_F(UiRendering, ImageAndTextPixelsAtTheirRects) {
    ASSERT_TRUE(ready);
    ImageAt(*canvasObject, 20, 200, 60, 40, Color{0, 1, 0, 1});
    auto* text = Element(*canvasObject, 10, 40, 160, 80).AddComponent<ui::Text>();
    text->SetText("<color=#FF0000>H</color>H");
    text->SetFontSize(60);
    text->SetColor(Color{0, 0, 1, 1});
    RenderFrame();
    SaveArtefact("window_ui.png");

    // The image spans x 20 to 80 and y 200 to 240, so this is its centre; the next probe lies 5 px
    // left of its edge.
    EXPECT_TRUE(Near(Ui(50, 220), Rgb{0, 255, 0}, 2)) << Ui(50, 220);
    EXPECT_TRUE(Near(Ui(15, 220), Rgb{0, 0, 0}, 2)) << "outside the image";
    // The label's first letter is red from its colour tag, the second in the label's blue; both
    // inside the label's rectangle (top-left based rows 200..280), nothing of them outside it.
    const int top = kHeight - 120, bottom = kHeight - 40;
    EXPECT_TRUE(AnyNear(10, top, 60, bottom, Rgb{255, 0, 0}, 40));
    EXPECT_TRUE(AnyNear(40, top, 120, bottom, Rgb{0, 0, 255}, 40));
    // The wider tolerance makes this negative check stricter: partly blended blue above the label
    // would also fail it.
    EXPECT_FALSE(AnyNear(0, 0, kWidth, top - 1, Rgb{0, 0, 255}, 100));
    EXPECT_GT(renderer->Stats().glyphs, 1);
}

TEST_F(UiRendering, SpriteShowsItsRegionOfTheTextureTheRightWayUp) {
    ASSERT_TRUE(ready);
    // A 2 x 2 image: top row red, green; bottom row blue, white. The sprite is its right column.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("crowdbus_sprite_" + std::to_string(::getpid()));
    // The process id in the folder name keeps test runs going on at the same time from overwriting
    // each other's picture.
    std::filesystem::create_directories(folder / "Sprites");
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The last argument is the row stride, 2 pixels of 4 bytes. A zero return means the write
    // failed, and the assertion then leaves the test before the global assets directory is
    // changed.
    ASSERT_NE(stbi_write_png((folder / "Sprites/Quads.png").string().c_str(), 2, 2, 4, pixels, 8), 0);
    const std::string assets = engine::Paths::AssetsDirectory();
    engine::Paths::SetAssetsDirectory(folder.string());
    ui::Sprite sprite;
    sprite.texture = "Sprites/Quads.png";
    // Left, bottom, width and height in texture pixels: column 1, both rows.
    sprite.rect = engine::Vector4(1, 0, 1, 2);
    ImageAt(*canvasObject, 40, 40, 100, 100, Color{1, 1, 1, 1}).SetSprite(&sprite);
    RenderFrame();
    // The assets directory is global state, so it is put back for later tests, but only after the
    // frame that needs the picture has been drawn.
    engine::Paths::SetAssetsDirectory(assets);
    std::filesystem::remove_all(folder);
    // Each texture row covers 50 px of the image, with row centres at y 65 and 115. Probing beyond
    // those centres, at 45 and 135, avoids any blend of the two rows, and x 90 is the middle of
    // the column.
    EXPECT_TRUE(Near(Ui(90, 135), Rgb{0, 255, 0}, 10)) << Ui(90, 135);
    EXPECT_TRUE(Near(Ui(90, 45), Rgb{255, 255, 255}, 10)) << Ui(90, 45);
}

TEST_F(UiRendering, CanvasGroupAlphaFadesItsTree) {
    ASSERT_TRUE(ready);
    engine::GameObject& panel = Element(*canvasObject, 0, 0, kWidth, kHeight);
    panel.AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    ImageAt(panel, 40, 40, 100, 100, Color{1, 1, 1, 1});
    RenderFrame();
    const Rgb c = Ui(90, 90);
    // White at half alpha over black gives 127.5, and the tolerance absorbs rounding.
    EXPECT_NEAR(c.r, 128, 3) << c;
}

TEST_F(UiRendering, MaskClipsItsChildren) {
    ASSERT_TRUE(ready);
    ui::Image& frameImage = ImageAt(*canvasObject, 40, 40, 60, 60, Color{0, 0, 1, 1});
    frameImage.gameObject().AddComponent<ui::Mask>()->SetShowMaskGraphic(false);
    // The child spans 20 to 160 and overhangs the mask's 40 to 100 on every side. Both outside
    // probes, (30, 30) and (140, 140), therefore lie within the child and are black only if
    // clipping works.
    ImageAt(frameImage.gameObject(), 20, 20, 140, 140, Color{1, 1, 0, 1});
    RenderFrame();
    EXPECT_TRUE(Near(Ui(70, 70), Rgb{255, 255, 0}, 2)) << "inside the mask";
    EXPECT_TRUE(Near(Ui(30, 30), Rgb{0, 0, 0}, 2)) << "clipped away";
    EXPECT_TRUE(Near(Ui(140, 140), Rgb{0, 0, 0}, 2)) << "clipped away";
}

// Both points are offsets from the image's lower-left corner, not screen positions; the test adds
// the image's 40 px.
struct FillCase {
    ui::Image::FillMethod method;
    int origin;
    float amount;
    Vector2 shown;   // a point that must be drawn
    Vector2 hidden;  // a point that must not
};

class FilledImages : public UiRendering, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledImages, ShowOnlyTheFilledPart) {
    ASSERT_TRUE(ready);
    const FillCase& c = GetParam();
    ui::Image& image = ImageAt(*canvasObject, 40, 40, 100, 100, Color{1, 1, 1, 1});
    image.SetType(ui::Image::Type::Filled);
    image.SetFillMethod(c.method);
    // Which edge an origin number means depends on the fill method: for Horizontal, 0 fills from
    // the left and 1 from the right.
    image.SetFillOrigin(c.origin);
    image.SetFillAmount(c.amount);
    RenderFrame();
    EXPECT_TRUE(
        Near(Ui(40 + static_cast<int>(c.shown.x), 40 + static_cast<int>(c.shown.y)), Rgb{255, 255, 255}, 2));
    EXPECT_TRUE(
        Near(Ui(40 + static_cast<int>(c.hidden.x), 40 + static_cast<int>(c.hidden.y)), Rgb{0, 0, 0}, 2));
}

// On the 100 px image, Horizontal at 0.5 from origin 0 fills x 0 to 50, so 20 is drawn and 80 is
// not. Vertical at 0.3 fills the lowest 30 px, so 10 is drawn and 60 is not.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImages,
    ::testing::Values(FillCase{ui::Image::FillMethod::Horizontal, 0, 0.5f, {20, 50}, {80, 50}},
                      FillCase{ui::Image::FillMethod::Horizontal, 1, 0.5f, {80, 50}, {20, 50}},
                      FillCase{ui::Image::FillMethod::Vertical, 0, 0.3f, {50, 10}, {50, 60}},
                      // Radial from the bottom, clockwise, a quarter: the lower-left quadrant.
                      FillCase{ui::Image::FillMethod::Radial360, 0, 0.25f, {20, 20}, {80, 80}}));

TEST_F(UiRendering, SpotlightMaterialLeavesACircleClear) {
    ASSERT_TRUE(ready);
    // A white sheet over the whole screen: wherever the material leaves it clear, the black camera
    // background shows.
    ui::Image& shade = ImageAt(*canvasObject, 0, 0, kWidth, kHeight, Color{1, 1, 1, 1});
    engine::Material& mask = MakeMaterial(Color{1, 1, 1, 1}, "UI/Spotlight");
    // Offsets from the canvas centre: the circle sits 40 px right of it, 30 px across.
    mask.SetVector("_Center", engine::Vector4(40, 0, 0, 0));
    mask.SetFloat("_Slider", 30);
    shade.gameObject().AddComponent<ui::GraphicMaterial>()->SetSharedMaterial(&mask);
    RenderFrame();
    const int cx = kWidth / 2 + 40, cy = kHeight / 2;
    EXPECT_TRUE(Near(Ui(cx, cy), Rgb{0, 0, 0}, 2)) << Ui(cx, cy);
    // Clear at 20 px from the circle's centre and shaded at 40 px, so the edge lies between them
    // and the _Slider value of 30 acts as a radius.
    EXPECT_TRUE(Near(Ui(cx + 20, cy), Rgb{0, 0, 0}, 2));
    EXPECT_TRUE(Near(Ui(cx + 40, cy), Rgb{255, 255, 255}, 2));
    EXPECT_TRUE(Near(Ui(kWidth / 2 - 10, cy), Rgb{255, 255, 255}, 2)) << "the canvas centre is shaded";
}

TEST_F(UiRendering, LabelOnAWorldObjectFacesTheCameraAtItsPosition) {
    ASSERT_TRUE(ready);
    engine::GameObject* sign = engine::GameObject::Create("Sign");
    sign->transform().SetPosition(Vector3(0, 0, 0));
    sign->transform().SetRotation(engine::Quat::Euler(0, 70, 0));  // ignored: labels face the camera
    // Scales the 300 x 120 label down to 6 x 2.4 world units, seen from 10 units away.
    sign->transform().SetLocalScale(Vector3(0.02f));
    auto* label = sign->AddComponent<ui::Text>();
    ui::RectTransform::Require(*sign).SetSizeDelta(Vector2(300, 120));
    label->SetText("XX");
    label->SetFontSize(100);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    label->SetColor(Color{1, 1, 0, 1});
    RenderFrame();
    const engine::Camera* camera = engine::Camera::main();
    const Vector3 at = camera->WorldToScreenPoint(Vector3(0, 0, 0));
    // The projected point counts from the bottom, while AnyNear wants rows from the top.
    const int x = static_cast<int>(at.x), y = kHeight - static_cast<int>(at.y);
    EXPECT_TRUE(AnyNear(x - 30, y - 20, x + 30, y + 20, Rgb{255, 255, 0}, 40));
    EXPECT_FALSE(AnyNear(0, 0, kWidth, y - 60, Rgb{255, 255, 0}, 100)) << "nothing far above the label";
}

TEST_F(UiRendering, LineBreaksAndControlCharactersDrawNothing) {
    ASSERT_TRUE(ready);
    // A gate's label: two lines, a space before the break.
    auto* gate = Element(*canvasObject, 0, 100, 180, 120).AddComponent<ui::Text>();
    gate->SetText("Length \n +60cm");
    gate->SetFontSize(24);
    gate->SetColor(Color{1, 1, 1, 1});
    RenderFrame();
    // Six letters in "Length" plus five characters in "+60cm" make 11; counting the space and the
    // break as well would give 13.
    EXPECT_EQ(renderer->Stats().glyphs, 11) << "the letters and nothing for the space, break or tab";
    gate->SetText("\t\r\n");
    RenderFrame();
    // The count belongs to the latest frame, so nothing of the earlier 11 remains.
    EXPECT_EQ(renderer->Stats().glyphs, 0);
    EXPECT_FALSE(AnyNear(0, kHeight - 220, kWidth, kHeight - 100, Rgb{255, 255, 255}, 120))
        << "a box where a break was";
}

}  // namespace
}  // namespace windowtest

namespace windowtest {
namespace {

TEST(WorldLabelRaster, SizesComeInFewStepsCloseToTheExactSize) {
    std::set<int> sizes;
    // A step of 0.25 is exact in binary, so the loop reaches 150 without drift and tries 549
    // sizes.
    for (float raw = 13.0f; raw <= 150.0f; raw += 0.25f) {
        const int size = engine::gl::UiRenderer::WorldRasterSize(raw);
        if (raw <= 32.0f) {
            EXPECT_EQ(size, static_cast<int>(std::lround(raw))) << raw;
        } else {
            // Above 32 px the size may be off by up to 4 percent, for example 4 px at 100, which
            // lets neighbouring sizes share one raster size.
            EXPECT_LE(std::abs(static_cast<float>(size) - raw) / raw, 0.04f) << raw << " -> " << size;
        }
        sizes.insert(size);
    }
    // A label coming from far down the road to the bus passes through these sizes only, instead
    // of one per frame.
    EXPECT_LE(sizes.size(), 50u);
    EXPECT_EQ(engine::gl::UiRenderer::WorldRasterSize(7.4f), 7);
    // The result stays at 1 or more even for a zero size, and huge sizes stop at the atlas limit.
    EXPECT_EQ(engine::gl::UiRenderer::WorldRasterSize(0.0f), 1);
    EXPECT_EQ(engine::gl::UiRenderer::WorldRasterSize(1000.0f), engine::gl::GlyphAtlas::kMaxPixelSize);
}

}  // namespace
}  // namespace windowtest
