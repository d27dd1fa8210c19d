#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"

namespace engine {

class MeshFilter;

// Draws the MeshFilter's mesh of its object, sub-mesh i with material i (sub-meshes without a
// material are not drawn). Content: {"type": "engine::MeshRenderer", "materials": ["asset:Materials/Road"]}.
//
// Materials are shared: changing sharedMaterial() changes every renderer that uses it. material()
// instead gives this renderer its own copy on first call and draws with that from then on, so
// later writes touch nobody else; sharedMaterial() then returns the copy too. Copies belong to the
// renderer: they go when it goes or when a material is assigned to their slot. Copying the object
// copies them as well.
class MeshRenderer final : public Component {
public:
    int MaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // The material drawn in slot 0 / `index`, or null.
    Material* sharedMaterial() const { return GetSharedMaterial(0); }
    Material* GetSharedMaterial(int index) const;
    void SetSharedMaterial(Material* material) { SetSharedMaterial(0, material); }
    // Grows the list when `index` is past its end.
    void SetSharedMaterial(int index, Material* material);
    void SetSharedMaterials(std::span<Material* const> materials);

    // This renderer's own copy of slot 0 / `index` (made on first call), or null for an empty slot.
    Material* material() { return GetMaterial(0); }
    Material* GetMaterial(int index);
    bool HasInstance(int index) const;

    MeshFilter* filter() const;
    // The mesh's bounds in world space (the object's position when there is no mesh).
    Bounds bounds() const;
    // Enabled, on an active object, with a mesh and at least one material.
    bool IsVisible() const;

    static FieldList ContentFields();

private:
    friend class MeshRendererMaterialsField;
    // Assigned materials (content, code). A slot with an instance draws the instance instead.
    std::vector<Ref<Material>> m_Materials;
    std::vector<std::unique_ptr<Material>> m_Instances;
};

}  // namespace engine
