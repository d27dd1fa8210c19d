#include "RenderTestSupport.h"

#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderSettings.h"

namespace rendertest {

RenderTest::RenderTest() {
    engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR);
    engine::Resources::ClearCache();
    engine::RenderSettings::Reset();
}

RenderTest::~RenderTest() {
    engine::RenderSettings::Reset();
    engine::Paths::SetAssetsDirectory("");
}

double SignedVolume(const engine::Mesh& mesh) {
    double volume = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::dvec3 a(mesh.positions[mesh.indices[i]]);
        const glm::dvec3 b(mesh.positions[mesh.indices[i + 1]]);
        const glm::dvec3 c(mesh.positions[mesh.indices[i + 2]]);
        volume += glm::dot(a, glm::cross(b, c));
    }
    return volume / 6.0;
}

std::string FirstInwardTriangle(const engine::Mesh& mesh, const engine::Vector3& centre) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t ia = mesh.indices[i];
        const std::uint32_t ib = mesh.indices[i + 1];
        const std::uint32_t ic = mesh.indices[i + 2];
        const engine::Vector3 a = mesh.positions[ia];
        const engine::Vector3 b = mesh.positions[ib];
        const engine::Vector3 c = mesh.positions[ic];
        const engine::Vector3 face = glm::cross(b - a, c - a);
        const engine::Vector3 middle = (a + b + c) / 3.0f - centre;
        const std::string name = "triangle " + std::to_string(i / 3);
        if (glm::length(face) <= 0.0f) return name + " has no area";
        if (glm::dot(face, middle) <= 0.0f) return name + " faces inward";
        for (const std::uint32_t corner : {ia, ib, ic})
            if (glm::dot(face, mesh.normals[corner]) <= 0.0f)
                return name + " disagrees with the normal of vertex " + std::to_string(corner);
    }
    return {};
}

}  // namespace rendertest
