#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

// Merges the static meshes below this object into one mesh per material when it starts, to cut
// draw calls. Renderers with several materials or sub-meshes are left as they are: merging would
// draw them with one material.
class CombineMesh : public engine::Component {
public:
    struct MaterialGroup {
        engine::Ref<engine::Material> material;
        std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    };

    bool addCollider = false;

    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    // In order of first appearance.
    std::vector<MaterialGroup> materialMap;
    std::vector<engine::Ref<engine::Mesh>> meshes;

    // Null for a group of one renderer, which is left alone.
    engine::GameObject* MergeMesh(const MaterialGroup& group);

protected:
    void Start() override;
};
