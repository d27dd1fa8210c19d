// This file replaces the global allocator to count allocations; GCC cannot see that the
// replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "platform/render/MeshDeformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/CylindrifyDeformer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Primitives.h"
#include "platform/render/SquashAndStretchDeformer.h"

// Counts heap allocations while a test asks for it (this replaces the program's operator new).
namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};

void* Allocate(std::size_t size) {
    if (g_Counting.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

class AllocationCounter {
public:
    AllocationCounter() {
        g_Allocations = 0;
        g_Counting = true;
    }
    ~AllocationCounter() { g_Counting = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long Count() const { return g_Allocations.load(); }
};
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

using engine::CylindrifyDeformer;
using engine::Mesh;
using engine::MeshDeformer;
using engine::MeshFilter;
using engine::SquashAndStretchDeformer;
using engine::Vector3;

namespace {

// A body like the bus's: a box along Z with enough cells on every face to bend.
class MeshDeformerTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        body = engine::GameObject::Create("Body");
        filter = body->AddComponent<MeshFilter>();
        filter->SetPrimitive(engine::PrimitiveType::Box, {.size = {2, 2, 4}, .subdivisions = 6});
        squash = body->AddComponent<SquashAndStretchDeformer>();
        round = body->AddComponent<CylindrifyDeformer>();
        deformer = body->AddComponent<MeshDeformer>();
        world.Step();
        ASSERT_TRUE(deformer->IsBuilt());
    }

    const Mesh& Deformed() { return *filter->sharedMesh(); }

    // Spread of the distances from the Z axis of the vertices on the rest box's sides.
    float SideRadiusSpread() {
        float lo = 1e9f;
        float hi = 0.0f;
        const auto& rest = deformer->RestPositions();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (std::max(std::abs(rest[i].x), std::abs(rest[i].y)) < 1.0f - 1e-6f) continue;
            const Vector3 p = Deformed().positions[i];
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        return hi - lo;
    }

    engine::GameObject* body = nullptr;
    MeshFilter* filter = nullptr;
    SquashAndStretchDeformer* squash = nullptr;
    CylindrifyDeformer* round = nullptr;
    MeshDeformer* deformer = nullptr;
};

}  // namespace

TEST_F(MeshDeformerTest, FactorZeroLeavesTheRestPoseExactly) {
    const auto rest = engine::Primitives::Box({2, 2, 4}, 6);
    EXPECT_EQ(Deformed().positions, rest->positions);
    EXPECT_EQ(Deformed().normals, rest->normals);

    squash->SetFactor(-0.3f);
    round->SetFactor(0.6f);
    world.Step();
    ASSERT_NE(Deformed().positions, rest->positions);
    squash->SetFactor(0.0f);
    round->SetFactor(0.0f);
    world.Step();
    EXPECT_EQ(Deformed().positions, rest->positions);
    EXPECT_EQ(Deformed().normals, rest->normals);
    EXPECT_EQ(Deformed().bounds.max(), Vector3(1, 1, 2));
}

TEST_F(MeshDeformerTest, SquashAndStretchChangesTheLengthAndKeepsTheVolume) {
    const double restVolume = rendertest::SignedVolume(Deformed());
    ASSERT_NEAR(restVolume, 16.0, 1e-4);
    for (const float factor : {-0.3f, -0.6f, 0.5f, 1.0f}) {
        squash->SetFactor(factor);
        world.Step();
        const engine::Bounds b = Deformed().bounds;
        EXPECT_NEAR(b.size().z, 4.0f * (1.0f + factor), 1e-4f) << factor;
        EXPECT_NEAR(b.size().x, 2.0f / std::sqrt(1.0f + factor), 1e-4f) << factor;
        EXPECT_NEAR(rendertest::SignedVolume(Deformed()), restVolume, restVolume * 1e-4) << factor;
        EXPECT_EQ(rendertest::FirstInwardTriangle(Deformed(), Deformed().bounds.center), "") << factor;
    }
}

TEST_F(MeshDeformerTest, SquashingNeverFoldsTheBodyFlat) {
    squash->SetFactor(-5.0f);
    world.Step();
    EXPECT_NEAR(Deformed().bounds.size().z, 4.0f * SquashAndStretchDeformer::kMinimumScale, 1e-4f);
    EXPECT_GT(rendertest::SignedVolume(Deformed()), 15.9);
}

TEST_F(MeshDeformerTest, ThePivotKeepsItsPointInPlace) {
    squash->SetPivot({0.5f, 0.0f, 0.0f});
    squash->SetFactor(-0.3f);
    world.Step();
    // The underside stays on the ground and the back stays where it was.
    EXPECT_NEAR(Deformed().bounds.min().y, -1.0f, 1e-5f);
    EXPECT_NEAR(Deformed().bounds.min().z, -2.0f, 1e-5f);
    EXPECT_NEAR(Deformed().bounds.max().z, -2.0f + 4.0f * 0.7f, 1e-4f);
}

TEST_F(MeshDeformerTest, CylindrifyPullsTheCrossSectionTowardACircle) {
    const float radius = round->RadiusFor(deformer->RestBounds());
    EXPECT_NEAR(radius, 2.0f / std::sqrt(engine::Mathf::PI), 1e-5f);
    float previous = SideRadiusSpread();
    EXPECT_NEAR(previous, std::sqrt(2.0f) - 1.0f, 1e-5f);
    for (const float factor : {0.25f, 0.5f, 0.75f}) {
        round->SetFactor(factor);
        world.Step();
        const float spread = SideRadiusSpread();
        EXPECT_LT(spread, previous) << factor;
        previous = spread;
    }
    round->SetFactor(1.0f);
    world.Step();
    EXPECT_LT(SideRadiusSpread(), 1e-5f);
    const auto& rest = deformer->RestPositions();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Lengthwise nothing moves.
        ASSERT_EQ(Deformed().positions[i].z, rest[i].z);
        if (std::max(std::abs(rest[i].x), std::abs(rest[i].y)) >= 1.0f - 1e-6f) {
            const Vector3 p = Deformed().positions[i];
            ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), radius, 1e-5f);
        }
    }
    EXPECT_EQ(rendertest::FirstInwardTriangle(Deformed(), Vector3(0.0f)), "");
}

TEST_F(MeshDeformerTest, AnExplicitRadiusSetsTheCircle) {
    round->SetRadius(1.5f);
    round->SetFactor(1.0f);
    world.Step();
    EXPECT_NEAR(Deformed().bounds.max().x, 1.5f, 1e-5f);
    EXPECT_NEAR(Deformed().bounds.max().y, 1.5f, 1e-5f);
}

TEST_F(MeshDeformerTest, RunsOnlyInFramesAfterAChange) {
    const auto runs = deformer->DeformCount();
    world.StepFrames(3);
    EXPECT_EQ(deformer->DeformCount(), runs);
    squash->SetFactor(-0.2f);
    round->SetFactor(0.4f);
    world.StepFrames(3);
    EXPECT_EQ(deformer->DeformCount(), runs + 1);
    squash->SetFactor(-0.2f);
    world.Step();
    EXPECT_EQ(deformer->DeformCount(), runs + 1) << "the same factor again is no change";
    const auto revision = Deformed().Revision();
    round->SetEnabled(false);
    world.Step();
    EXPECT_EQ(deformer->DeformCount(), runs + 2);
    EXPECT_GT(Deformed().Revision(), revision);
}

TEST_F(MeshDeformerTest, DeformingAllocatesNothingOnceBuilt) {
    float factor = 0.0f;
    AllocationCounter counter;
    for (int frame = 0; frame < 30; ++frame) {
        factor += 0.03f;
        squash->SetFactor(-0.3f * factor);
        round->SetFactor(0.6f * factor);
        deformer->Refresh();
    }
    deformer->Refresh();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_NE(Deformed().positions, deformer->RestPositions());
}

TEST_F(MeshDeformerTest, NonFiniteFactorsAreIgnored) {
    squash->SetFactor(-0.3f);
    squash->SetFactor(std::numeric_limits<float>::quiet_NaN());
    squash->SetFactor(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(squash->Factor(), -0.3f);
}

TEST_F(MeshDeformerTest, ASharedMeshAssetIsNeverDeformed) {
    engine::GameObject* ramp = engine::GameObject::Create("Ramp");
    auto* rampFilter = ramp->AddComponent<MeshFilter>();
    Mesh* asset = engine::Resources::Load<Mesh>("Meshes/Ramp");
    ASSERT_NE(asset, nullptr);
    rampFilter->SetSharedMesh(asset);
    auto* stretch = ramp->AddComponent<SquashAndStretchDeformer>();
    ramp->AddComponent<MeshDeformer>();
    stretch->SetFactor(1.0f);
    world.Step();
    EXPECT_NE(rampFilter->sharedMesh(), asset);
    EXPECT_NEAR(rampFilter->sharedMesh()->bounds.size().z, 4.0f, 1e-5f);
    EXPECT_EQ(asset->bounds.max().z, 2.0f);
}

TEST_F(MeshDeformerTest, ANewMeshOnTheFilterBecomesTheRestPose) {
    squash->SetFactor(1.0f);
    world.Step();
    filter->SetPrimitive(engine::PrimitiveType::Box, {.size = {1, 1, 1}, .subdivisions = 2});
    world.Step();
    EXPECT_EQ(deformer->RestBounds().max(), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(Deformed().bounds.size().z, 2.0f, 1e-5f);
}

TEST_F(MeshDeformerTest, ContentWiresDeformersByReferenceOrByTheirObject) {
    engine::GameObject* root = engine::Resources::TemplateFromJson(nlohmann::json::parse(R"({
        "name": "Bus",
        "children": [{"name": "Body", "components": [
            {"type": "engine::MeshFilter", "primitive": "RoundedBox", "size": [2, 2, 5], "radius": 0.3, "subdivisions": 4},
            {"type": "engine::SquashAndStretchDeformer", "axis": "Z", "pivot": [0.5, 0, 0.5]},
            {"type": "engine::CylindrifyDeformer", "factor": 0.5},
            {"type": "engine::MeshDeformer", "deformers": ["@Body"]}]}]})"),
                                                                   "bus.json");
    ASSERT_NE(root, nullptr);
    engine::GameObject* bus = engine::Instantiate(*root);
    world.Step();
    engine::GameObject& copy = bus->transform().Find("Body")->gameObject();
    auto* copyDeformer = copy.GetComponent<MeshDeformer>();
    ASSERT_TRUE(copyDeformer->IsBuilt());
    // "@Body" names the object's first deformer: the squash, whose factor is 0, so only the
    // authored list decides; the cylindrify beside it is not used.
    EXPECT_EQ(copy.GetComponent<MeshFilter>()->sharedMesh()->positions, copyDeformer->RestPositions());
    copy.GetComponent<SquashAndStretchDeformer>()->SetFactor(0.5f);
    world.Step();
    EXPECT_NEAR(copy.GetComponent<MeshFilter>()->sharedMesh()->bounds.size().z, 7.5f, 1e-4f);
    EXPECT_NEAR(copy.GetComponent<MeshFilter>()->sharedMesh()->bounds.min().y, -1.0f, 1e-5f);
}
