#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/World.h"
#include "platform/render/Mesh.h"

namespace rendertest {

// A fresh world reading content from this folder's fixtures, with default render settings.
class RenderTest : public ::testing::Test {
protected:
    RenderTest();
    ~RenderTest() override;
    engine::World world;
};

// Volume enclosed by a closed mesh; positive when its faces wind outward.
double SignedVolume(const engine::Mesh& mesh);
// Every triangle's winding agrees with its corners' normals and faces away from `centre`
// (for convex shapes around it); returns the first offending triangle, or an empty string.
std::string FirstInwardTriangle(const engine::Mesh& mesh, const engine::Vector3& centre);

}  // namespace rendertest
