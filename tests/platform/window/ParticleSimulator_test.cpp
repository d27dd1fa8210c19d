/*
 * Steps ParticleSimulator by fixed times and checks the particles it holds: how many are emitted,
 * how they fade, fall and die, and that the results repeat. The fixture builds particle systems on
 * game objects and keeps a list of them, which each test hands to Step together with the seconds
 * to advance. A first step of zero seconds releases the burst without ageing it, so the ages that
 * follow are plain sums of the later steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/ParticleSimulator.h"

namespace {

using engine::Color;
using engine::ParticleSystem;
using engine::gl::ParticleSimulator;

class ParticleSimulatorTest : public ::testing::Test {
protected:
    // Makes a system at (1, 2, 3) that fades from opaque red to fully transparent blue over one
    // second. The list holds plain pointers; the component belongs to its game object. Tests
    // change settings through the returned reference before the first step, when the burst is
    // taken.
    ParticleSystem& MakeSystem(int burst = 10) {
        engine::GameObject* go = engine::GameObject::Create("Fx");
        go->transform().SetPosition(engine::Vector3(1, 2, 3));
        auto* s = go->AddComponent<ParticleSystem>();
        s->main.burstCount = burst;
        s->main.startLifetime = 1.0f;
        s->main.startColor = Color{1, 0, 0, 1};
        s->main.endColor = Color{0, 0, 1, 0};
        systems.push_back(s);
        return *s;
    }
    // Declared first, so it is destroyed after the simulator and the pointer list.
    engine::World world;
    ParticleSimulator sim;
    std::vector<ParticleSystem*> systems;
};

// A burst of 30 is cut to 25. The second step is far shorter than the one second lifetime, so a
// changed count could only come from a new burst.
TEST_F(ParticleSimulatorTest, EachPlayBurstsCappedByMaxParticles) {
    ParticleSystem& s = MakeSystem(30);
    s.main.maxParticles = 25;
    sim.Step(systems, 0.0f);
    EXPECT_EQ(sim.Particles().size(), 25u) << "played on enable, capped";
    sim.Step(systems, 0.1f);
    EXPECT_EQ(sim.Particles().size(), 25u) << "no new burst without a new Play";
}

// At 0.5 of a 1 second life, red has gone from 1 to 0.5, blue from 0 to 0.5 and alpha from 1 to
// 0.5. The next step brings the age to 1.1, past the lifetime.
TEST_F(ParticleSimulatorTest, ColourGoesFromStartToEndAndParticlesDieAtTheirLifetime) {
    MakeSystem(4);
    sim.Step(systems, 0.0f);
    sim.Step(systems, 0.5f);
    ASSERT_EQ(sim.Particles().size(), 4u);
    const Color c = sim.Particles()[0].color;
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    sim.Step(systems, 0.6f);
    EXPECT_TRUE(sim.Particles().empty());
}

TEST_F(ParticleSimulatorTest, PaletteParticlesTakeItsColoursAndKeepTheirHueWhileFading) {
    ParticleSystem& s = MakeSystem(60);
    const std::vector<Color> palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    s.main.palette = palette;
    sim.Step(systems, 0.0f);
    sim.Step(systems, 0.5f);
    ASSERT_EQ(sim.Particles().size(), 60u);
    std::vector<int> seen(palette.size(), 0);
    for (const auto& p : sim.Particles()) {
        // Half-way through its life: its own hue at half of the end colour's alpha (0).
        EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
        bool found = false;
        for (std::size_t k = 0; k < palette.size(); ++k) {
            // Compared exactly: only alpha may fade, so a hue mixed even slightly with the end
            // colour would match no palette entry.
            if (p.color.r == palette[k].r && p.color.g == palette[k].g && p.color.b == palette[k].b) {
                ++seen[k];
                found = true;
            }
        }
        EXPECT_TRUE(found) << p.color.r << " " << p.color.g << " " << p.color.b;
    }
    // An even split would be 20 each; more than 5 leaves room for chance but fails a choice that
    // favours one colour heavily.
    for (std::size_t k = 0; k < palette.size(); ++k) EXPECT_GT(seen[k], 5) << "colour " << k;
}

// Ten steps of 0.05 make 0.5 seconds, so the fall from height 2 is half of gravity times 0.25. The
// extra 0.2 allows for the error of moving in steps. With no start speed nothing may drift
// sideways.
TEST_F(ParticleSimulatorTest, GravityPullsParticlesDown) {
    ParticleSystem& s = MakeSystem(3);
    s.main.startSpeed = 0;
    s.main.gravityModifier = 1;
    sim.Step(systems, 0.0f);
    for (int i = 0; i < 10; ++i) sim.Step(systems, 0.05f);
    for (const auto& p : sim.Particles()) {
        EXPECT_LT(p.position.y, 2.0f - 0.5f * ParticleSimulator::kGravity * 0.25f + 0.2f);
        EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    }
}

// The system leaves the list as well as being switched off, so the simulator has to drop particles
// whose system it is no longer given.
TEST_F(ParticleSimulatorTest, DeactivatedSystemsLoseTheirParticles) {
    ParticleSystem& s = MakeSystem(5);
    sim.Step(systems, 0.0f);
    ASSERT_EQ(sim.Particles().size(), 5u);
    s.gameObject().SetActive(false);
    systems.clear();
    sim.Step(systems, 0.01f);
    EXPECT_TRUE(sim.Particles().empty());
}

TEST_F(ParticleSimulatorTest, DirectionsRepeatAndLeaveTheGameGeneratorAlone) {
    MakeSystem(8);
    engine::Random::InitState(42);
    // The first value after seeding with 42. Drawing it moves the generator on, hence the new
    // seeding before the steps.
    const float expected = [] {
        engine::Random::InitState(42);
        return engine::Random::Value();
    }();
    engine::Random::InitState(42);
    sim.Step(systems, 0.0f);
    sim.Step(systems, 0.1f);
    EXPECT_EQ(engine::Random::Value(), expected);

    // A fresh simulator given the same systems and steps must reach the same positions, so its
    // directions cannot depend on earlier runs.
    ParticleSimulator again;
    again.Step(systems, 0.0f);
    again.Step(systems, 0.1f);
    ASSERT_EQ(again.Particles().size(), sim.Particles().size());
    for (std::size_t i = 0; i < sim.Particles().size(); ++i)
        EXPECT_EQ(again.Particles()[i].position, sim.Particles()[i].position);
}

// For a looping system the burst count is spread over the duration: 10 per second here. Eight
// steps of 0.125 make one second and 10 particles, four more make 15. The 5 second lifetime keeps
// any from dying meanwhile, and 0.125 adds up without rounding.
TEST_F(ParticleSimulatorTest, LoopingSystemsEmitTheirCountOverEachCycle) {
    ParticleSystem& s = MakeSystem(10);
    s.main.loop = true;
    s.main.duration = 1.0f;
    s.main.startLifetime = 5.0f;
    sim.Step(systems, 0.0f);
    for (int i = 0; i < 8; ++i) sim.Step(systems, 0.125f);
    EXPECT_EQ(sim.Particles().size(), 10u);
    for (int i = 0; i < 4; ++i) sim.Step(systems, 0.125f);
    EXPECT_EQ(sim.Particles().size(), 15u);
}

}  // namespace
