#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshRenderer;

// Merges static meshes into one, to draw many objects with one call.
class MeshCombiner {
public:
    struct Instance {
        const Mesh* mesh = nullptr;
        Matrix4 transform{1.0f};  // applied to positions and normals
        int subMesh = -1;         // -1: every sub-mesh, merged into one
    };

    struct Group {
        Ref<Material> material;
        std::vector<Ref<MeshRenderer>> renderers;
    };

    struct Combined {
        Ref<Material> material;
        std::unique_ptr<Mesh> mesh;
        std::vector<Ref<MeshRenderer>> renderers;  // whose meshes went into it
    };

    // One mesh with a single sub-mesh; indices are 32-bit, so any number of vertices fits. Mirroring
    // transforms keep their triangles facing out. Null when there is nothing to merge.
    static std::unique_ptr<Mesh> Combine(std::span<const Instance> instances);

    // Whether merging keeps the renderer's look: exactly one material, a mesh with exactly one
    // sub-mesh. A renderer with several materials would be drawn with the first one only.
    static bool CanCombine(const MeshRenderer& renderer);

    // The renderers that can be merged, grouped by the material they draw with, groups and
    // renderers in order of first appearance. The others are left out.
    static std::vector<Group> GroupByMaterial(std::span<MeshRenderer* const> renderers);

    // The group's meshes in world space, then through `worldToTarget` (identity: stay in world space).
    static std::unique_ptr<Mesh> Combine(const Group& group, const Matrix4& worldToTarget = Matrix4(1.0f));

    // GroupByMaterial, then one mesh per group (groups of one renderer included).
    static std::vector<Combined> CombineByMaterial(std::span<MeshRenderer* const> renderers,
                                                   const Matrix4& worldToTarget = Matrix4(1.0f));
};

}  // namespace engine
