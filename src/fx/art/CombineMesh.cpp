#include "fx/art/CombineMesh.h"

#include <memory>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshCombiner.h"
#include "platform/render/MeshFilter.h"

namespace {

// The source's look goes away with it; its object goes too unless it holds other things.
void HideSource(engine::MeshRenderer& renderer, const engine::GameObject& combiner) {
    engine::GameObject& source = renderer.gameObject();
    if (&source == &combiner || !source.Children().empty()) {
        renderer.SetEnabled(false);
        return;
    }
    source.SetActive(false);
}

}  // namespace

void CombineMesh::Start() {
    std::vector<engine::MeshRenderer*> found;
    gameObject().GetComponentsInChildren<engine::MeshRenderer>(found, false);
    renderers.assign(found.begin(), found.end());

    materialMap.clear();
    for (engine::MeshCombiner::Group& group : engine::MeshCombiner::GroupByMaterial(found))
        materialMap.push_back({group.material, std::move(group.renderers)});
    for (const MaterialGroup& group : materialMap) MergeMesh(group);
}

engine::GameObject* CombineMesh::MergeMesh(const MaterialGroup& group) {
    engine::Material* material = group.material.Get();
    if (material == nullptr || group.renderers.size() <= 1) return nullptr;

    engine::MeshCombiner::Group input{group.material, group.renderers};
    // Built in this object's space, so the merged object sits at its origin and moves with it.
    std::unique_ptr<engine::Mesh> mesh =
        engine::MeshCombiner::Combine(input, transform().WorldToLocalMatrix());
    if (mesh == nullptr) return nullptr;
    engine::Mesh* const merged = mesh.get();
    meshes.emplace_back(merged);

    engine::GameObject* object = engine::GameObject::Create(material->Name(), &transform());
    object->transform().SetLocalPosition({0, 0, 0});
    object->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    object->transform().SetLocalScale({1, 1, 1});
    object->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
    object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);

    for (const engine::Ref<engine::MeshRenderer>& source : group.renderers)
        if (engine::MeshRenderer* renderer = source.Get()) HideSource(*renderer, gameObject());

    if (addCollider) {
        // There is no mesh collision shape: the merged bounds stand in for it.
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetCenter(merged->bounds.center);
        box->SetSize(merged->bounds.size());
    }
    return object;
}

CROWDBUS_REGISTER_COMPONENT(CombineMesh, CROWDBUS_FIELD(CombineMesh, addCollider))
