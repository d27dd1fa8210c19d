/*
 * Checks a knock effect that shakes a node and tints the parts under it, first as plain timing and
 * then on live objects. The timing tests hand a look and a time straight to static functions, so
 * they need no world. The fixture tests build a node from JSON, start the effect with Play, let
 * frames pass with Run and read back the position and the material colour. The lengths given to
 * Run are measured against Look(), whose flash ends at 0.2 s and whose shake ends at 0.4 s.
 */
#include "fx/HitReaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

HitLook Look() {
    HitLook look;
    look.shake = 0.2f;
    look.shakeSeconds = 0.4f;
    look.shakeVibrato = 4;
    look.flash = {0.0f, 0.0f, 1.0f, 0.5f};  // halfway to blue
    // Shorter than the shake, which leaves 0.2 s to 0.4 s where the node still moves but has its
    // own colour again. The knock test depends on that gap.
    look.flashSeconds = 0.2f;
    return look;
}

TEST(HitLookTiming, TheShakeIsStillAtTheKnockAndFromItsEndAndStaysWithinItsReach) {
    const HitLook look = Look();
    const struct {
        float at;
        bool moving;
    } cases[] = {{-0.1f, false}, {0.0f, false}, {0.03f, true},  {0.13f, true},
                 {0.33f, true},  {0.4f, false}, {0.41f, false}, {5.0f, false}};
    for (const auto& c : cases) {
        const engine::Vector3 offset = HitReaction::ShakeOffset(look, c.at);
        // An offset shorter than 1e-4 counts as still. The swing passes through its centre, so a
        // time listed as moving must not fall on a crossing.
        EXPECT_EQ(glm::length(offset) > 1e-4f, c.moving) << c.at;
        EXPECT_LE(std::fabs(offset.x), look.shake) << c.at;
        EXPECT_GE(offset.y, 0.0f) << "the bounce never sinks the body into the road, at " << c.at;
        EXPECT_EQ(offset.z, 0.0f) << c.at;
    }
    // It swings to both sides and dies away: the later swings are smaller.
    float left = 0, right = 0, early = 0, late = 0;
    for (float t = 0; t < look.shakeSeconds; t += 0.005f) {
        const float x = HitReaction::ShakeOffset(look, t).x;
        left = std::min(left, x);
        right = std::max(right, x);
        // Sorts the sample into the first or second 0.2 s of the shake, so the largest swing of
        // each half can be compared below.
        float& half = t < look.shakeSeconds / 2 ? early : late;
        half = std::max(half, std::fabs(x));
    }
    EXPECT_LT(left, -0.05f);
    EXPECT_GT(right, 0.05f);
    EXPECT_LT(late, early / 2);
}

TEST(HitLookTiming, TheFlashIsFullAtTheKnockFadesAndIsGoneAtItsEnd) {
    const HitLook look = Look();
    EXPECT_FLOAT_EQ(HitReaction::FlashLevel(look, 0.0f), 1.0f);
    float before = 1.0f;
    // Starts one step after the knock because the comparison is strict: the level at 0 is already
    // 1.
    for (float t = 0.01f; t < look.flashSeconds; t += 0.01f) {
        const float level = HitReaction::FlashLevel(look, t);
        EXPECT_LT(level, before) << t;
        EXPECT_GT(level, 0.0f) << t;
        before = level;
    }
    // The end itself is outside the flash: the level there is exactly zero, not merely small.
    EXPECT_EQ(HitReaction::FlashLevel(look, look.flashSeconds), 0.0f);
    EXPECT_EQ(HitReaction::FlashLevel(look, -0.01f), 0.0f);
}

TEST(HitLookTiming, ALookWithoutLengthShowsNothing) {
    HitLook look = Look();
    // Both a zero and a negative length mean no effect, even at t = 0, where a flash with a length
    // would be at its full 1.
    look.shakeSeconds = 0.0f;
    look.flashSeconds = -1.0f;
    for (float t : {0.0f, 0.01f, 0.1f}) {
        EXPECT_EQ(HitReaction::ShakeOffset(look, t), engine::Vector3(0, 0, 0)) << t;
        EXPECT_EQ(HitReaction::FlashLevel(look, t), 0.0f) << t;
    }
}

class HitReactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
        // nlohmann::json turns a braced list into an object when every element is a pair starting
        // with a string, and into an array otherwise. That is why a component needs one more pair
        // of braces than its fields seem to ask for.
        const nlohmann::json part = {
            {"name", "Part"},
            {"components",
             {{{"type", "engine::MeshFilter"}, {"primitive", "Box"}},
              {{"type", "engine::MeshRenderer"}, {"materials", {"asset:Materials/Bus/Body"}}}}}};
        const nlohmann::json shadow = {
            {"name", "Shadow"},
            {"components",
             {{{"type", "engine::MeshFilter"}, {"primitive", "Box"}},
              {{"type", "engine::MeshRenderer"}, {"materials", {"asset:Materials/Bus/Shadow"}}}}}};
        const nlohmann::json node = {{"name", "Visual"},
                                     {"position", {0.5, 0.25, 0}},
                                     {"components", {{{"type", "HitReaction"}}}},
                                     {"children", {part, shadow}}};
        engine::GameObject* original = engine::Resources::TemplateFromJson(node, "hit reaction test");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers without checking them again.
        ASSERT_NE(original, nullptr);
        visual = engine::Instantiate(*original, {0, 0, 0}, engine::Quat::Identity());
        reaction = visual->GetComponent<HitReaction>();
        ASSERT_NE(reaction, nullptr);
        partRenderer = visual->transform().Find("Part")->gameObject().GetComponent<engine::MeshRenderer>();
        shadowRenderer =
            visual->transform().Find("Shadow")->gameObject().GetComponent<engine::MeshRenderer>();
        ASSERT_NE(partRenderer, nullptr);
        ASSERT_NE(shadowRenderer, nullptr);
        // Must be read before any Play, since the tint changes the colour that the renderer
        // reports.
        rest = partRenderer->sharedMaterial()->color;
        world.Step(0.02f);
    }
    // Steps `seconds` of game time in 0.02 s frames.
    void Run(float seconds) {
        // The small margin keeps rounding in the summed t from adding a frame: 0.06 s gives steps
        // at 0, 0.02 and 0.04, three in all.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) world.Step(0.02f);
    }
    // Asks the renderer each time instead of keeping a material pointer, because the part draws
    // with a copy of its own once it is tinted.
    engine::Color PartColour() const { return partRenderer->sharedMaterial()->color; }

    engine::World world;
    engine::GameObject* visual = nullptr;
    HitReaction* reaction = nullptr;
    engine::MeshRenderer* partRenderer = nullptr;
    engine::MeshRenderer* shadowRenderer = nullptr;
    engine::Color rest;
};

TEST_F(HitReactionTest, AKnockShakesAndTintsTheNodeThenPutsEverythingBack) {
    const engine::Vector3 home = visual->transform().LocalPosition();
    // The material as loaded from the assets, held so the end of the test can show that the tint
    // never reached it.
    const engine::Material* content = engine::Resources::Load<engine::Material>("Materials/Bus/Body");
    ASSERT_NE(content, nullptr);
    reaction->Play(Look());
    EXPECT_TRUE(reaction->Playing());
    // Halfway to blue at the knock, its own alpha kept.
    EXPECT_NEAR(PartColour().r, rest.r * 0.5f, 1e-4f);
    // The flash colour's alpha is the share of the blend: at 0.5 the blue lands midway between its
    // rest value and 1.
    EXPECT_NEAR(PartColour().b, (rest.b + 1.0f) * 0.5f, 1e-4f);
    EXPECT_EQ(PartColour().a, rest.a);
    Run(0.06f);
    EXPECT_GT(glm::length(visual->transform().LocalPosition() - home), 0.01f);
    EXPECT_GT(PartColour().b, rest.b + 0.05f) << "still fading";
    EXPECT_LT(PartColour().b, (rest.b + 1.0f) * 0.5f);
    Run(0.2f);  // the flash is over, the shake is not
    EXPECT_EQ(PartColour(), rest);
    EXPECT_TRUE(reaction->Playing());
    // Brings the total to 0.46 s, past the end of the shake at 0.4 s.
    Run(0.2f);
    EXPECT_FALSE(reaction->Playing());
    EXPECT_EQ(visual->transform().LocalPosition(), home);
    EXPECT_EQ(PartColour(), rest);
    // The part drew its own copy; the content's material and the see-through shadow were left alone.
    EXPECT_EQ(content->color, rest);
    EXPECT_FALSE(shadowRenderer->HasInstance(0));
}

TEST_F(HitReactionTest, AKnockDuringAnotherStartsAgainAndStillComesHome) {
    const engine::Vector3 home = visual->transform().LocalPosition();
    reaction->Play(Look());
    Run(0.1f);
    // The second knock has to arrive while the node is displaced. Otherwise a version that took
    // the current position as home would pass too.
    ASSERT_NE(visual->transform().LocalPosition(), home);
    reaction->Play(Look());
    EXPECT_NEAR(PartColour().b, (rest.b + 1.0f) * 0.5f, 1e-4f) << "full again";
    // Now 0.4 s after the first knock but 0.3 s after the second, so only a restarted clock is
    // still playing.
    Run(0.3f);
    EXPECT_TRUE(reaction->Playing()) << "timed from the second knock";
    Run(0.2f);
    EXPECT_FALSE(reaction->Playing());
    EXPECT_EQ(visual->transform().LocalPosition(), home);
}

TEST_F(HitReactionTest, SwitchedOffMidShakeItRestsAtOnce) {
    const engine::Vector3 home = visual->transform().LocalPosition();
    reaction->Play(Look());
    Run(0.06f);
    // No frame is stepped after this, so the position and colour must be restored within the call
    // itself.
    visual->SetActive(false);
    EXPECT_FALSE(reaction->Playing());
    EXPECT_EQ(visual->transform().LocalPosition(), home);
    EXPECT_EQ(PartColour(), rest);
}

TEST_F(HitReactionTest, PausedTimeHoldsTheLook) {
    reaction->Play(Look());
    Run(0.06f);
    const engine::Vector3 held = visual->transform().LocalPosition();
    engine::Time::SetTimeScale(0.0f);
    // Fifty frames, well past the 0.4 s shake if time were running.
    Run(1.0f);
    EXPECT_TRUE(reaction->Playing());
    EXPECT_EQ(visual->transform().LocalPosition(), held);
    // This fixture has no TearDown, so the test puts the time scale back itself.
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
