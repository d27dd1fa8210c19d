#include "platform/render/MeshDeformer.h"

#include <algorithm>
#include <span>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace engine {

bool MeshDeformer::NeedsRebuild() const {
    const Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr) return true;
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter == nullptr || filter->sharedMesh() != mesh ||
           mesh->positions.size() != m_RestPositions.size();
}

// A deformer's revision, with whether it takes part (alive, active and enabled) in the top bit.
std::uint64_t MeshDeformer::Stamp(std::size_t index) const {
    const Deformer* deformer = m_Used[index].Get();
    if (deformer == nullptr || !deformer->IsActiveAndEnabled()) return 0;
    return (std::uint64_t{1} << 32) | deformer->Revision();
}

bool MeshDeformer::DeformersChanged() const {
    for (std::size_t i = 0; i < m_Used.size(); ++i)
        if (Stamp(i) != m_Applied[i]) return true;
    return false;
}

void MeshDeformer::Refresh() {
    if (NeedsRebuild()) {
        Rebuild();
        return;
    }
    if (DeformersChanged()) Apply();
}

void MeshDeformer::Rebuild() {
    m_Mesh = nullptr;
    MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    Mesh* mesh = filter != nullptr ? filter->mesh() : nullptr;
    if (mesh == nullptr) return;
    if (mesh->normals.size() != mesh->positions.size()) mesh->RecalculateNormals();
    m_Mesh = mesh;
    m_RestPositions = mesh->positions;
    m_RestNormals = mesh->normals;
    mesh->RecalculateBounds();
    m_RestBounds = mesh->bounds;

    m_Used.clear();
    if (m_Deformers.empty()) {
        std::vector<Deformer*> own;
        gameObject().GetComponents<Deformer>(own);
        m_Used.assign(own.begin(), own.end());
    } else {
        m_Used = m_Deformers;
    }
    m_Applied.assign(m_Used.size(), ~std::uint64_t{0});
    Apply();
}

void MeshDeformer::Apply() {
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr) return;
    std::copy(m_RestPositions.begin(), m_RestPositions.end(), mesh->positions.begin());
    bool moved = false;
    for (std::size_t i = 0; i < m_Used.size(); ++i) {
        m_Applied[i] = Stamp(i);
        const Deformer* deformer = m_Used[i].Get();
        if (m_Applied[i] == 0 || deformer->IsIdentity()) continue;
        deformer->Deform(std::span<Vector3>(mesh->positions), m_RestBounds);
        moved = true;
    }
    if (moved) {
        mesh->RecalculateNormals();
    } else {
        // Exactly the rest pose, authored normals included.
        std::copy(m_RestNormals.begin(), m_RestNormals.end(), mesh->normals.begin());
    }
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    ++m_DeformCount;
}

FieldList MeshDeformer::ContentFields() {
    return {MakeField<MeshDeformer>("deformers", &MeshDeformer::m_Deformers)};
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::MeshDeformer, engine::MeshDeformer::ContentFields())
