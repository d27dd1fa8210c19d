/*
 * Checks how the guide mask closes in on a target. RefreshMask works out the centre and the start
 * and end radius and writes to the material; DoMaskAnim then shrinks the radius frame by frame and
 * calls back when it stops. The tests read the values back from the material and step the world by
 * hand, and RefreshMask comes first because DoMaskAnim is given no target.
 */
#include "guide/GuideMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using MOLVE::UIFramework::GuideMask;

namespace {

class GuideMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::GameObject* maskObject = engine::GameObject::Create("Mask", &canvas->transform());
        auto* rect = maskObject->AddComponent<engine::ui::RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        maskObject->AddComponent<engine::ui::Image>();
        mask = maskObject->AddComponent<GuideMask>();
        mask->maskMat = material.get();
        engine::GameObject* target = engine::GameObject::Create("Target", &canvas->transform());
        auto* targetRect = target->AddComponent<engine::ui::RectTransform>();
        targetRect->SetSizeDelta({100, 60});
        targetRect->SetAnchoredPosition({200, -300});
        info.arrowTarget = target;
        world.Step();
    }
    float Slider() const { return material->GetFloat(GuideMask::SliderKey, -1); }

    // Declared first and so destroyed last, after the material.
    engine::World world;
    std::unique_ptr<engine::Material> material = std::make_unique<engine::Material>();
    GuideMask* mask = nullptr;
    MOLVE::Manager::GuideInfo info;
};

TEST_F(GuideMaskTest, ClosesOnTheTargetFromTheFarthestScreenCorner) {
    mask->RefreshMask(info);
    // Half the target's diagonal plus a margin of 30: the root of 13600 is 116.62, half of that is
    // 58.31, and the sum is 88.31.
    EXPECT_NEAR(mask->endRadius, std::sqrt(100.0f * 100.0f + 60.0f * 60.0f) / 2 + 30, 1e-3);
    EXPECT_NEAR(mask->endRadius, 88.31f, 0.01f);
    const engine::Vector4 centre = material->GetVector(GuideMask::CenterKey);
    EXPECT_NEAR(centre.x, 200, 1e-3);
    EXPECT_NEAR(centre.y, -300, 1e-3);
    // The farthest corner of a 1080 x 1920 canvas from (200, -300) is its top-left one.
    const float farthest = std::hypot(540.0f + 200.0f, 960.0f + 300.0f);
    // 740 across and 1260 up give about 1461. The slider already holds it before any animation
    // starts.
    EXPECT_NEAR(mask->startRadius, farthest, 1e-2);
    EXPECT_NEAR(Slider(), farthest, 1e-2);
}

TEST_F(GuideMaskTest, StopsInTheFirstFrameWithinAThousandthAndCallsItsActionOnce) {
    mask->RefreshMask(info);
    int calls = 0;
    std::vector<float> radii;
    mask->DoMaskAnim(0.3f, [&] { ++calls; });
    // The cap of 600 frames keeps a mask that never settles from hanging the test; the assertion
    // after the loop reports it.
    for (int frame = 0; frame < 600 && mask->Animating(); ++frame) {
        world.Step();
        radii.push_back(Slider());
    }
    ASSERT_FALSE(mask->Animating());
    // With fewer than two entries, size() - 2 below would wrap around.
    ASSERT_GE(radii.size(), 3u);
    for (std::size_t i = 1; i < radii.size(); ++i)
        EXPECT_LE(radii[i], radii[i - 1]) << "closing, never opening";
    // The frame that stopped did not write: the radius shown is the one before, still short of the end.
    EXPECT_EQ(radii.back(), radii[radii.size() - 2]);
    EXPECT_GT(std::abs(radii.back() - mask->endRadius), 0.001f);
    EXPECT_LT(std::abs(radii.back() - mask->endRadius), 0.05f);
    EXPECT_EQ(calls, 1);
    // Thirty more frames would reveal a callback that fires again after the stop.
    world.StepFrames(30);
    EXPECT_EQ(calls, 1);
}

// Covers a target without a RectTransform and a step with no target. The comparison is exact
// because neither call may recompute the radius.
TEST_F(GuideMaskTest, ATargetWithoutARectangleLeavesTheMaskAsItWas) {
    mask->RefreshMask(info);
    const float before = mask->endRadius;
    MOLVE::Manager::GuideInfo plain;
    plain.arrowTarget = engine::GameObject::Create("NoRect");
    mask->RefreshMask(plain);
    EXPECT_EQ(mask->endRadius, before);
    MOLVE::Manager::GuideInfo none;
    mask->RefreshMask(none);
    EXPECT_EQ(mask->endRadius, before);
}

}  // namespace
