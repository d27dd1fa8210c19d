#include "platform/render/MeshFilter.h"

#include "platform/core/Fields.h"

namespace engine {

// "mesh" reads as a mesh reference; copying the component also copies the mesh it owns.
class MeshFilterMeshField final : public FieldBase {
public:
    MeshFilterMeshField() : FieldBase("mesh") {}
    void Read(void* owner, const nlohmann::json& value, LoadContext& ctx) const override {
        FieldTraits<Ref<Mesh>>::Read(static_cast<MeshFilter*>(owner)->m_Mesh, value, ctx);
    }
    void Copy(void* dst, const void* src, CloneContext& ctx) const override {
        auto& to = *static_cast<MeshFilter*>(dst);
        const auto& from = *static_cast<const MeshFilter*>(src);
        FieldTraits<Ref<Mesh>>::Copy(to.m_Mesh, from.m_Mesh, ctx);
        to.m_Owned = from.m_Owned != nullptr ? from.m_Owned->Clone() : nullptr;
        to.m_PrimitiveBuilt = from.m_PrimitiveBuilt;
    }
    nlohmann::json Describe(const void* owner) const override {
        return FieldTraits<Ref<Mesh>>::Describe(static_cast<const MeshFilter*>(owner)->m_Mesh);
    }
};

Primitives::Shape MeshFilter::shape() const {
    Primitives::Shape shape;
    shape.size = m_Size;
    shape.segments = m_Segments;
    shape.rings = m_Rings;
    shape.subdivisions = m_Subdivisions;
    shape.radius = m_Radius;
    shape.flatShading = m_FlatShading;
    return shape;
}

void MeshFilter::BuildPrimitiveIfNeeded() const {
    if (m_PrimitiveBuilt || m_Owned != nullptr || m_Mesh.Get() != nullptr) return;
    m_PrimitiveBuilt = true;
    m_Owned = Primitives::Build(m_Primitive, shape());
}

Mesh* MeshFilter::sharedMesh() {
    BuildPrimitiveIfNeeded();
    return m_Owned != nullptr ? m_Owned.get() : m_Mesh.Get();
}

const Mesh* MeshFilter::sharedMesh() const {
    BuildPrimitiveIfNeeded();
    return m_Owned != nullptr ? m_Owned.get() : m_Mesh.Get();
}

Mesh* MeshFilter::mesh() {
    Mesh* current = sharedMesh();
    if (m_Owned != nullptr) return m_Owned.get();
    if (current == nullptr) return nullptr;
    m_Owned = current->Clone();
    return m_Owned.get();
}

void MeshFilter::SetSharedMesh(Mesh* mesh) {
    m_Owned.reset();
    m_Mesh = mesh;
    m_Primitive = PrimitiveType::None;
    m_PrimitiveBuilt = false;
}

void MeshFilter::SetMesh(std::unique_ptr<Mesh> mesh) {
    m_Owned = std::move(mesh);
    m_Mesh = nullptr;
    m_Primitive = PrimitiveType::None;
    m_PrimitiveBuilt = false;
}

void MeshFilter::SetPrimitive(PrimitiveType type, const Primitives::Shape& shape) {
    m_Owned.reset();
    m_Mesh = nullptr;
    m_Primitive = type;
    m_Size = shape.size;
    m_Segments = shape.segments;
    m_Rings = shape.rings;
    m_Subdivisions = shape.subdivisions;
    m_Radius = shape.radius;
    m_FlatShading = shape.flatShading;
    m_PrimitiveBuilt = false;
}

FieldList MeshFilter::ContentFields() {
    using F = MeshFilter;
    return {
        std::make_shared<MeshFilterMeshField>(), MakeField<F>("primitive", &F::m_Primitive),
        MakeField<F>("size", &F::m_Size),        MakeField<F>("segments", &F::m_Segments),
        MakeField<F>("rings", &F::m_Rings),      MakeField<F>("subdivisions", &F::m_Subdivisions),
        MakeField<F>("radius", &F::m_Radius),    MakeField<F>("flatShading", &F::m_FlatShading),
    };
}

}  // namespace engine

CROWDBUS_REGISTER_COMPONENT(engine::MeshFilter, engine::MeshFilter::ContentFields())
