#include "platform/render/MeshCombiner.h"

#include <algorithm>
#include <limits>

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace engine {
namespace {

const Mesh* MeshOf(const MeshRenderer& renderer) {
    const MeshFilter* filter = renderer.filter();
    return filter != nullptr ? filter->sharedMesh() : nullptr;
}

bool HasAttribute(std::size_t size, const Mesh& mesh) {
    return size != 0 && size == mesh.positions.size();
}

// A mesh whose arrays disagree would put stray indices into the merged mesh.
bool Usable(const MeshCombiner::Instance& instance) {
    return instance.mesh != nullptr && !instance.mesh->positions.empty() && instance.mesh->Validate().empty();
}

}  // namespace

std::unique_ptr<Mesh> MeshCombiner::Combine(std::span<const Instance> instances) {
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    bool anyUvs = false;
    bool anyColors = false;
    std::vector<bool> usable(instances.size());
    for (std::size_t k = 0; k < instances.size(); ++k) {
        const Instance& instance = instances[k];
        usable[k] = Usable(instance);
        if (!usable[k]) continue;
        vertexCount += instance.mesh->positions.size();
        indexCount += instance.subMesh < 0 ? instance.mesh->indices.size()
                                           : instance.mesh->GetSubMesh(instance.subMesh).count;
        anyUvs = anyUvs || HasAttribute(instance.mesh->uvs.size(), *instance.mesh);
        anyColors = anyColors || HasAttribute(instance.mesh->colors.size(), *instance.mesh);
    }
    if (vertexCount == 0) return nullptr;
    if (vertexCount > std::numeric_limits<std::uint32_t>::max())
        throw ArgumentError("too many vertices to combine");

    auto out = std::make_unique<Mesh>();
    out->SetName("Combined Mesh");
    out->positions.reserve(vertexCount);
    out->normals.reserve(vertexCount);
    if (anyUvs) out->uvs.reserve(vertexCount);
    if (anyColors) out->colors.reserve(vertexCount);
    out->indices.reserve(indexCount);

    for (std::size_t k = 0; k < instances.size(); ++k) {
        if (!usable[k]) continue;
        const Instance& instance = instances[k];
        const Mesh& source = *instance.mesh;
        const auto base = static_cast<std::uint32_t>(out->positions.size());
        const glm::mat3 linear(instance.transform);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        const bool mirrored = glm::determinant(linear) < 0.0f;

        // A mesh made without normals gets them here rather than lighting wrongly.
        std::unique_ptr<Mesh> withNormals;
        const std::vector<Vector3>* normals = &source.normals;
        if (!HasAttribute(source.normals.size(), source)) {
            withNormals = source.Clone();
            withNormals->RecalculateNormals();
            normals = &withNormals->normals;
        }
        for (std::size_t i = 0; i < source.positions.size(); ++i) {
            out->positions.emplace_back(instance.transform * Vector4(source.positions[i], 1.0f));
            const Vector3 n = normalMatrix * (*normals)[i];
            const float length = glm::length(n);
            out->normals.push_back(length > 0.0f ? n / length : Vector3(0.0f, 1.0f, 0.0f));
            if (anyUvs)
                out->uvs.push_back(HasAttribute(source.uvs.size(), source) ? source.uvs[i] : Vector2(0.0f));
            if (anyColors)
                out->colors.push_back(HasAttribute(source.colors.size(), source) ? source.colors[i]
                                                                                 : Color::white);
        }

        const Mesh::SubMesh range = instance.subMesh < 0
                                        ? Mesh::SubMesh{0, static_cast<std::uint32_t>(source.indices.size())}
                                        : source.GetSubMesh(instance.subMesh);
        for (std::uint32_t i = range.start; i + 2 < range.start + range.count; i += 3) {
            const std::uint32_t a = source.indices[i];
            const std::uint32_t b = source.indices[i + 1];
            const std::uint32_t c = source.indices[i + 2];
            if (mirrored) {
                out->indices.insert(out->indices.end(), {base + a, base + c, base + b});
            } else {
                out->indices.insert(out->indices.end(), {base + a, base + b, base + c});
            }
        }
    }
    out->RecalculateBounds();
    return out;
}

bool MeshCombiner::CanCombine(const MeshRenderer& renderer) {
    if (!renderer.IsAlive() || renderer.MaterialCount() != 1 || renderer.sharedMaterial() == nullptr)
        return false;
    const Mesh* mesh = MeshOf(renderer);
    return mesh != nullptr && !mesh->positions.empty() && mesh->SubMeshCount() == 1 &&
           mesh->Validate().empty();
}

std::vector<MeshCombiner::Group> MeshCombiner::GroupByMaterial(std::span<MeshRenderer* const> renderers) {
    std::vector<Group> groups;
    for (MeshRenderer* renderer : renderers) {
        if (renderer == nullptr || !CanCombine(*renderer)) continue;
        Material* material = renderer->sharedMaterial();
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.material.Get() == material; });
        if (it == groups.end()) {
            groups.push_back(Group{material, {}});
            it = groups.end() - 1;
        }
        it->renderers.emplace_back(renderer);
    }
    return groups;
}

std::unique_ptr<Mesh> MeshCombiner::Combine(const Group& group, const Matrix4& worldToTarget) {
    std::vector<Instance> instances;
    instances.reserve(group.renderers.size());
    for (const Ref<MeshRenderer>& ref : group.renderers) {
        const MeshRenderer* renderer = ref.Get();
        if (renderer == nullptr) continue;
        const Mesh* mesh = MeshOf(*renderer);
        if (mesh == nullptr) continue;
        instances.push_back(Instance{mesh, worldToTarget * renderer->transform().LocalToWorldMatrix(), -1});
    }
    return Combine(instances);
}

std::vector<MeshCombiner::Combined> MeshCombiner::CombineByMaterial(std::span<MeshRenderer* const> renderers,
                                                                    const Matrix4& worldToTarget) {
    std::vector<Combined> out;
    for (Group& group : GroupByMaterial(renderers)) {
        std::unique_ptr<Mesh> mesh = Combine(group, worldToTarget);
        if (mesh == nullptr) continue;
        if (const Material* material = group.material.Get()) mesh->SetName(material->Name());
        out.push_back(Combined{group.material, std::move(mesh), std::move(group.renderers)});
    }
    return out;
}

}  // namespace engine
