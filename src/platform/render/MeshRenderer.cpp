#include "platform/render/MeshRenderer.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace engine {
namespace {

Bounds Transformed(const Bounds& local, const Matrix4& matrix) {
    const Vector3 lo = local.min();
    const Vector3 hi = local.max();
    Vector3 outLo(0.0f);
    Vector3 outHi(0.0f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y,
                             (i & 4) != 0 ? hi.z : lo.z);
        const Vector3 p(matrix * Vector4(corner, 1.0f));
        outLo = i == 0 ? p : glm::min(outLo, p);
        outHi = i == 0 ? p : glm::max(outHi, p);
    }
    return Bounds::FromMinMax(outLo, outHi);
}

}  // namespace

// "materials" reads as a list of material references; copying the component also copies the
// renderer's own material instances, so the copy looks the same and owns what it draws.
class MeshRendererMaterialsField final : public FieldBase {
public:
    MeshRendererMaterialsField() : FieldBase("materials") {}
    void Read(void* owner, const nlohmann::json& value, LoadContext& ctx) const override {
        auto& renderer = *static_cast<MeshRenderer*>(owner);
        FieldTraits<std::vector<Ref<Material>>>::Read(renderer.m_Materials, value, ctx);
        renderer.m_Instances.clear();
        renderer.m_Instances.resize(renderer.m_Materials.size());
    }
    void Copy(void* dst, const void* src, CloneContext& ctx) const override {
        auto& to = *static_cast<MeshRenderer*>(dst);
        const auto& from = *static_cast<const MeshRenderer*>(src);
        FieldTraits<std::vector<Ref<Material>>>::Copy(to.m_Materials, from.m_Materials, ctx);
        to.m_Instances.clear();
        to.m_Instances.resize(to.m_Materials.size());
        for (std::size_t i = 0; i < from.m_Instances.size() && i < to.m_Instances.size(); ++i)
            if (from.m_Instances[i] != nullptr) to.m_Instances[i] = from.m_Instances[i]->Clone();
    }
    nlohmann::json Describe(const void* owner) const override {
        return FieldTraits<std::vector<Ref<Material>>>::Describe(
            static_cast<const MeshRenderer*>(owner)->m_Materials);
    }
};

Material* MeshRenderer::GetSharedMaterial(int index) const {
    if (index < 0 || index >= MaterialCount()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (i < m_Instances.size() && m_Instances[i] != nullptr) return m_Instances[i].get();
    return m_Materials[i].Get();
}

void MeshRenderer::SetSharedMaterial(int index, Material* material) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_Materials.size()) m_Materials.resize(i + 1);
    m_Instances.resize(m_Materials.size());
    m_Materials[i] = material;
    m_Instances[i].reset();
}

void MeshRenderer::SetSharedMaterials(std::span<Material* const> materials) {
    m_Materials.assign(materials.begin(), materials.end());
    m_Instances.clear();
    m_Instances.resize(m_Materials.size());
}

Material* MeshRenderer::GetMaterial(int index) {
    if (index < 0 || index >= MaterialCount()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    m_Instances.resize(m_Materials.size());
    if (m_Instances[i] != nullptr) return m_Instances[i].get();
    const Material* shared = m_Materials[i].Get();
    if (shared == nullptr) return nullptr;
    m_Instances[i] = shared->Clone();
    return m_Instances[i].get();
}

bool MeshRenderer::HasInstance(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_Instances.size() &&
           m_Instances[static_cast<std::size_t>(index)] != nullptr;
}

MeshFilter* MeshRenderer::filter() const {
    return gameObject().GetComponent<MeshFilter>();
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* meshFilter = filter();
    const Mesh* mesh = meshFilter != nullptr ? meshFilter->sharedMesh() : nullptr;
    if (mesh == nullptr) {
        const Vector3 position = transform().Position();
        return Bounds(position, Vector3(0.0f));
    }
    return Transformed(mesh->bounds, transform().LocalToWorldMatrix());
}

bool MeshRenderer::IsVisible() const {
    if (!Enabled() || !gameObject().ActiveInHierarchy()) return false;
    const MeshFilter* meshFilter = filter();
    const Mesh* mesh = meshFilter != nullptr ? meshFilter->sharedMesh() : nullptr;
    if (mesh == nullptr || mesh->indices.empty()) return false;
    for (int i = 0; i < MaterialCount(); ++i)
        if (GetSharedMaterial(i) != nullptr) return true;
    return false;
}

FieldList MeshRenderer::ContentFields() {
    return {std::make_shared<MeshRendererMaterialsField>()};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::MeshRenderer, engine::MeshRenderer::ContentFields())
