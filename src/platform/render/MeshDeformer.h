#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Deformer.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshFilter;

// Deforms the mesh of the MeshFilter on its object on the CPU: it keeps the mesh's rest pose and,
// in LateUpdate of any frame in which a deformer changed, rewrites the vertices from the rest pose
// through each deformer in turn. Nothing is allocated after the first build.
//
// The filter's mesh becomes the filter's own copy (a shared mesh asset is never touched). The rest
// pose is taken on first use; call Rebuild() after changing the mesh in another way.
// Content: {"type": "engine::MeshDeformer"} uses the deformers on its own object, in component
// order (the usual set-up); "deformers": ["@Body/Shell"] lists others instead, each "@" path
// naming the first deformer on that object.
class MeshDeformer final : public Component {
public:
    // Runs the deformers now if one changed since the last run (what LateUpdate does).
    void Refresh();
    // Takes the filter's current mesh as the new rest pose and deforms it.
    void Rebuild();

    bool IsBuilt() const { return m_Mesh.Get() != nullptr; }
    const Bounds& RestBounds() const { return m_RestBounds; }
    const std::vector<Vector3>& RestPositions() const { return m_RestPositions; }
    // How often the vertices were rewritten.
    std::uint64_t DeformCount() const { return m_DeformCount; }

    static FieldList ContentFields();

protected:
    void LateUpdate() override { Refresh(); }

private:
    bool NeedsRebuild() const;
    bool DeformersChanged() const;
    void Apply();
    std::uint64_t Stamp(std::size_t index) const;

    std::vector<Ref<Deformer>> m_Deformers;  // as authored; empty: this object's
    std::vector<Ref<Deformer>> m_Used;       // resolved at build
    std::vector<std::uint64_t> m_Applied;    // each used deformer's stamp at the last run
    std::vector<Vector3> m_RestPositions;
    std::vector<Vector3> m_RestNormals;
    Bounds m_RestBounds;
    Ref<Mesh> m_Mesh;  // the filter's own mesh being rewritten
    std::uint64_t m_DeformCount = 0;
};

}  // namespace engine
