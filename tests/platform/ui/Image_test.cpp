#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Sprite.h"

namespace uitest {
namespace {

using engine::Rect;
using engine::Vector2;
namespace ui = engine::ui;

float PolygonArea(const Vector2* p, int n) {
    float twice = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

class ImageTest : public UiTest {
protected:
    ui::Canvas& canvas = MakeCanvas();
    // 400 x 200, pivot in the middle: local x -200..200, y -100..100.
    ui::Image& image = MakeImage(canvas.gameObject(), "Image", Centred({0, 0}, {400, 200}));
};

TEST_F(ImageTest, FillAmountIsAlwaysAFraction) {
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    image.SetFillAmount(std::nanf(""));
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

TEST_F(ImageTest, HorizontalAndVerticalFillsShowAPartOfTheRectangle) {
    image.SetType(ui::Image::Type::Filled);
    image.SetFillAmount(0.25f);
    struct Case {
        ui::Image::FillMethod method;
        int origin;
        Rect visible;
    };
    const Case cases[] = {{ui::Image::FillMethod::Horizontal, 0, {-200, -100, 100, 200}},
                          {ui::Image::FillMethod::Horizontal, 1, {100, -100, 100, 200}},
                          {ui::Image::FillMethod::Vertical, 0, {-200, -100, 400, 50}},
                          {ui::Image::FillMethod::Vertical, 1, {-200, 50, 400, 50}}};
    for (const Case& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        EXPECT_EQ(image.FilledRect(), c.visible);
    }
    image.SetType(ui::Image::Type::Simple);
    EXPECT_EQ(image.FilledRect(), (Rect{-200, -100, 400, 200})) << "only a filled image is cut";
}

TEST_F(ImageTest, ARadialFillCoversItsFractionOfTheRectangle) {
    image.SetType(ui::Image::Type::Filled);
    image.SetFillMethod(ui::Image::FillMethod::Radial360);
    const float area = 400.0f * 200.0f;
    Vector2 polygon[7];
    for (int origin = 0; origin < 4; ++origin) {
        for (bool clockwise : {true, false}) {
            image.SetFillOrigin(origin);
            image.SetFillClockwise(clockwise);
            for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.75f, 1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << "origin " << origin << " cw " << clockwise << " " << amount);
                image.SetFillAmount(amount);
                const int n = image.FillPolygon(polygon);
                ASSERT_GE(n, 3);
                EXPECT_NEAR(PolygonArea(polygon, n), amount * area, area * 1e-4f);
            }
        }
    }
    image.SetFillOrigin(0);
    image.SetFillClockwise(true);
    image.SetFillAmount(0.25f);
    const int n = image.FillPolygon(polygon);
    // From the bottom centre, clockwise on screen: through the bottom-left corner to the left middle.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(polygon[0], Vector2(0, 0));
    EXPECT_EQ(polygon[1], Vector2(0, -100));
    EXPECT_EQ(polygon[2], Vector2(-200, -100));
    EXPECT_NEAR(polygon[3].x, -200.0f, 1e-3f);
    EXPECT_NEAR(polygon[3].y, 0.0f, 1e-3f);

    image.SetFillAmount(0.0f);
    EXPECT_EQ(image.FillPolygon(polygon), 0);
}

TEST_F(ImageTest, SpritesLoadByResourcePathAndSetThePreferredSize) {
    EXPECT_TRUE(image.SetSprite("Sprites/Coin"));
    ASSERT_NE(image.sprite(), nullptr);
    EXPECT_EQ(image.sprite()->texture, "Textures/UI/Coin.png");
    EXPECT_EQ(image.preferredWidth(), 64.0f);
    EXPECT_EQ(image.preferredHeight(), 32.0f);

    engine::LogCapture capture;
    EXPECT_FALSE(image.SetSprite("Sprites/Missing"));
    EXPECT_EQ(image.sprite(), nullptr);
    EXPECT_GT(capture.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteAroundThePivot) {
    ASSERT_TRUE(image.SetSprite("Sprites/Coin"));  // 2:1, the same as the rectangle
    image.SetPreserveAspect(true);
    EXPECT_EQ(image.DrawRect(), (Rect{-200, -100, 400, 200}));
    image.rectTransform().SetSizeDelta({400, 400});
    EXPECT_EQ(image.DrawRect(), (Rect{-200, -100, 400, 200}));
    image.rectTransform().SetPivot({0.5f, 0.0f});
    EXPECT_EQ(image.DrawRect(), (Rect{-200, 0, 400, 200}));
}

TEST_F(ImageTest, BrokenSpriteAssetsAreReportedAndMadeHarmless) {
    engine::LogCapture capture;
    ui::Sprite* sprite = engine::Resources::Load<ui::Sprite>("Sprites/Broken");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "names no texture"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "negative rect"));
    EXPECT_FALSE(sprite->HasSize());
}

}  // namespace
}  // namespace uitest
