#include "platform/render/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr float kTau = 2.0f * Mathf::PI;

int ClampCount(int value, int min, int max) {
    return std::clamp(value, min, max);
}

Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : fallback;
}

std::uint32_t AddVertex(Mesh& mesh, const Vector3& position, const Vector3& normal, const Vector2& uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// Skips triangles with two corners in the same place (poles, a capsule without a middle).
void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& p = mesh.positions;
    if (p[a] == p[b] || p[b] == p[c] || p[a] == p[c]) return;
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

std::unique_ptr<Mesh> NewMesh(const char* name) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName(name);
    return mesh;
}

std::vector<float> Linspace(float from, float to, int cells) {
    std::vector<float> values(static_cast<std::size_t>(cells) + 1);
    for (int i = 0; i <= cells; ++i)
        values[static_cast<std::size_t>(i)] =
            Mathf::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(cells));
    values.back() = to;
    return values;
}

// One face as a grid over in-face coordinates s (along du) and t (along dv). The caller's mapping
// keeps cross(dv, du) along the outward normal, which fixes the winding below.
using FacePoint = std::function<void(float s, float t, Vector3& position, Vector3& normal)>;

void AddFace(Mesh& mesh, const std::vector<float>& ss, const std::vector<float>& ts, const FacePoint& point) {
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
    const std::size_t columns = ss.size();
    const float sSpan = ss.back() - ss.front();
    const float tSpan = ts.back() - ts.front();
    for (const float t : ts) {
        for (const float s : ss) {
            Vector3 position;
            Vector3 normal;
            point(s, t, position, normal);
            const Vector2 uv(sSpan != 0.0f ? (s - ss.front()) / sSpan : 0.0f,
                             tSpan != 0.0f ? (t - ts.front()) / tSpan : 0.0f);
            AddVertex(mesh, position, normal, uv);
        }
    }
    for (std::size_t j = 0; j + 1 < ts.size(); ++j) {
        for (std::size_t i = 0; i + 1 < columns; ++i) {
            const auto at = [&](std::size_t ii, std::size_t jj) {
                return first + static_cast<std::uint32_t>(jj * columns + ii);
            };
            AddTriangle(mesh, at(i, j), at(i, j + 1), at(i + 1, j));
            AddTriangle(mesh, at(i + 1, j), at(i, j + 1), at(i + 1, j + 1));
        }
    }
}

struct FaceFrame {
    Vector3 normal;
    Vector3 up;  // dv; du = cross(normal, up) reads left to right seen from outside
};

constexpr std::array<FaceFrame, 6> kBoxFaces{{
    {{1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}},
    {{0, 0, 1}, {0, 1, 0}},
    {{0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}},
}};

float Along(const Vector3& axis, const Vector3& half) {
    return glm::dot(glm::abs(axis), half);
}

// Coordinates across one face of a rounded box: tangent-spaced points over each rounded band (so
// the arc's facets are even once projected) and `cells` even cells over the flat middle.
std::vector<float> RoundedCoordinates(float half, float radius, int bandSteps, int cells) {
    const float inner = half - radius;
    std::vector<float> values;
    for (int i = bandSteps; i >= 1; --i)
        values.push_back(-(i == bandSteps
                               ? half
                               : inner + radius * std::tan(Mathf::PI * 0.25f * static_cast<float>(i) /
                                                           static_cast<float>(bandSteps))));
    if (inner > 0.0f) {
        const std::vector<float> middle = Linspace(-inner, inner, cells);
        values.insert(values.end(), middle.begin(), middle.end());
    } else {
        values.push_back(0.0f);
    }
    for (int i = 1; i <= bandSteps; ++i)
        values.push_back(i == bandSteps
                             ? half
                             : inner + radius * std::tan(Mathf::PI * 0.25f * static_cast<float>(i) /
                                                         static_cast<float>(bandSteps)));
    return values;
}

// One latitude of a round shape. Poles get exact 0 / +-1 so their vertices coincide exactly.
struct Ring {
    float cosLat;
    float sinLat;
    float yOffset;
    float v;
};

Vector3 EllipsoidNormal(const Vector3& direction, const Vector3& radii) {
    // The gradient of the ellipsoid, multiplied through by rx * ry * rz so zero radii stay finite.
    const Vector3 n(direction.x * radii.y * radii.z, direction.y * radii.x * radii.z,
                    direction.z * radii.x * radii.y);
    return SafeNormalize(n, direction);
}

// The seam repeats angle 0 exactly, so the first and last columns meet without a crack.
void RingAngle(int k, int segments, float& c, float& s) {
    if (k == 0 || k == segments) {
        c = 1.0f;
        s = 0.0f;
        return;
    }
    const float angle = kTau * static_cast<float>(k) / static_cast<float>(segments);
    c = std::cos(angle);
    s = std::sin(angle);
}

void AddLatitudeStrip(Mesh& mesh, const std::vector<Ring>& rings, int segments, const Vector3& radii) {
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
    const std::uint32_t columns = static_cast<std::uint32_t>(segments) + 1;
    for (const Ring& ring : rings) {
        for (int k = 0; k <= segments; ++k) {
            float c = 0;
            float s = 0;
            RingAngle(k, segments, c, s);
            const Vector3 direction(ring.cosLat * c, ring.sinLat, ring.cosLat * s);
            const Vector3 position(direction.x * radii.x, direction.y * radii.y + ring.yOffset,
                                   direction.z * radii.z);
            AddVertex(mesh, position, EllipsoidNormal(direction, radii),
                      Vector2(static_cast<float>(k) / static_cast<float>(segments), ring.v));
        }
    }
    for (std::uint32_t j = 0; j + 1 < rings.size(); ++j) {
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(segments); ++k) {
            const std::uint32_t v00 = first + j * columns + k;
            const std::uint32_t v10 = v00 + 1;
            const std::uint32_t v01 = v00 + columns;
            const std::uint32_t v11 = v01 + 1;
            AddTriangle(mesh, v00, v01, v10);
            AddTriangle(mesh, v10, v01, v11);
        }
    }
}

void AddCap(Mesh& mesh, float y, const Vector2& radii, int segments, bool up) {
    const Vector3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = AddVertex(mesh, Vector3(0.0f, y, 0.0f), normal, Vector2(0.5f, 0.5f));
    for (int k = 0; k < segments; ++k) {
        float c = 0;
        float s = 0;
        RingAngle(k, segments, c, s);
        AddVertex(mesh, Vector3(radii.x * c, y, radii.y * s), normal,
                  Vector2(0.5f + 0.5f * c, 0.5f + 0.5f * s));
    }
    for (int k = 0; k < segments; ++k) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(k);
        const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((k + 1) % segments);
        if (up) {
            AddTriangle(mesh, centre, b, a);
        } else {
            AddTriangle(mesh, centre, a, b);
        }
    }
}

std::unique_ptr<Mesh> Finish(std::unique_ptr<Mesh> mesh) {
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::unique_ptr<Mesh> Primitives::Build(PrimitiveType type, const Shape& shape) {
    std::unique_ptr<Mesh> mesh;
    switch (type) {
        case PrimitiveType::None:
            return nullptr;
        case PrimitiveType::Box:
            mesh = Box(shape.size, shape.subdivisions);
            break;
        case PrimitiveType::RoundedBox:
            mesh = RoundedBox(shape.size, shape.radius, shape.segments, shape.subdivisions);
            break;
        case PrimitiveType::Plane:
            mesh = Plane(Vector2(shape.size.x, shape.size.z), shape.subdivisions);
            break;
        case PrimitiveType::Quad:
            mesh = Quad(Vector2(shape.size.x, shape.size.y));
            break;
        case PrimitiveType::Cylinder:
            mesh = Cylinder(shape.size, shape.segments);
            break;
        case PrimitiveType::Cone:
            mesh = Cone(shape.size, shape.segments);
            break;
        case PrimitiveType::Sphere:
            mesh = Sphere(shape.size, shape.segments, shape.rings);
            break;
        case PrimitiveType::IcoSphere:
            mesh = IcoSphere(shape.size, shape.subdivisions);
            break;
        case PrimitiveType::Capsule:
            mesh = Capsule(shape.size, shape.segments, shape.rings);
            break;
    }
    if (mesh != nullptr && shape.flatShading) mesh->MakeFlatShaded();
    return mesh;
}

std::unique_ptr<Mesh> Primitives::Box(const Vector3& size, int subdivisions) {
    auto mesh = NewMesh("Box");
    const int cells = ClampCount(subdivisions, 1, 64);
    const Vector3 half = glm::abs(size) * 0.5f;
    for (const FaceFrame& face : kBoxFaces) {
        const Vector3 across = glm::cross(face.normal, face.up);
        const float hu = Along(across, half);
        const float hv = Along(face.up, half);
        const Vector3 out = face.normal * Along(face.normal, half);
        AddFace(*mesh, Linspace(-hu, hu, cells), Linspace(-hv, hv, cells),
                [&](float s, float t, Vector3& p, Vector3& n) {
                    p = out + across * s + face.up * t;
                    n = face.normal;
                });
    }
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::RoundedBox(const Vector3& size, float radius, int segments,
                                             int subdivisions) {
    const Vector3 half = glm::abs(size) * 0.5f;
    const float r =
        std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, std::min({half.x, half.y, half.z}));
    if (r <= 0.0f) return Box(size, subdivisions);
    auto mesh = NewMesh("RoundedBox");
    const int cells = ClampCount(subdivisions, 1, 64);
    // Each face covers 45 degrees of every rounded edge; a quarter round then has as many facets
    // as a quarter of a cylinder of `segments`.
    const int bandSteps = std::max(1, (ClampCount(segments, 3, 256) + 7) / 8);
    const Vector3 inner = half - Vector3(r);
    for (const FaceFrame& face : kBoxFaces) {
        const Vector3 across = glm::cross(face.normal, face.up);
        const Vector3 out = face.normal * Along(face.normal, half);
        AddFace(*mesh, RoundedCoordinates(Along(across, half), r, bandSteps, cells),
                RoundedCoordinates(Along(face.up, half), r, bandSteps, cells),
                [&](float s, float t, Vector3& p, Vector3& n) {
                    const Vector3 onBox = out + across * s + face.up * t;
                    const Vector3 core = glm::clamp(onBox, -inner, inner);
                    n = SafeNormalize(onBox - core, face.normal);
                    p = core + n * r;
                });
    }
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Plane(const Vector2& size, int subdivisions) {
    auto mesh = NewMesh("Plane");
    const int cells = ClampCount(subdivisions, 1, 64);
    const Vector2 half = glm::abs(size) * 0.5f;
    AddFace(*mesh, Linspace(-half.x, half.x, cells), Linspace(-half.y, half.y, cells),
            [](float s, float t, Vector3& p, Vector3& n) {
                p = Vector3(s, 0.0f, t);
                n = Vector3(0.0f, 1.0f, 0.0f);
            });
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Quad(const Vector2& size) {
    auto mesh = NewMesh("Quad");
    const Vector2 half = glm::abs(size) * 0.5f;
    AddFace(*mesh, Linspace(-half.x, half.x, 1), Linspace(-half.y, half.y, 1),
            [](float s, float t, Vector3& p, Vector3& n) {
                p = Vector3(s, t, 0.0f);
                n = Vector3(0.0f, 0.0f, -1.0f);
            });
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Cylinder(const Vector3& size, int segments, bool caps) {
    auto mesh = NewMesh("Cylinder");
    const int n = ClampCount(segments, 3, 256);
    const Vector3 half = glm::abs(size) * 0.5f;
    const std::uint32_t first = static_cast<std::uint32_t>(mesh->positions.size());
    for (int k = 0; k <= n; ++k) {
        float c = 0;
        float s = 0;
        RingAngle(k, n, c, s);
        const Vector3 normal = SafeNormalize(Vector3(c * half.z, 0.0f, s * half.x), Vector3(c, 0.0f, s));
        const float u = static_cast<float>(k) / static_cast<float>(n);
        AddVertex(*mesh, Vector3(half.x * c, -half.y, half.z * s), normal, Vector2(u, 0.0f));
        AddVertex(*mesh, Vector3(half.x * c, half.y, half.z * s), normal, Vector2(u, 1.0f));
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(n); ++k) {
        const std::uint32_t bottom = first + 2 * k;
        AddTriangle(*mesh, bottom, bottom + 1, bottom + 2);
        AddTriangle(*mesh, bottom + 2, bottom + 1, bottom + 3);
    }
    if (caps) {
        AddCap(*mesh, half.y, Vector2(half.x, half.z), n, true);
        AddCap(*mesh, -half.y, Vector2(half.x, half.z), n, false);
    }
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Cone(const Vector3& size, int segments) {
    auto mesh = NewMesh("Cone");
    const int n = ClampCount(segments, 3, 256);
    const Vector3 half = glm::abs(size) * 0.5f;
    const float height = half.y * 2.0f;
    const auto sideNormal = [&](float c, float s) {
        return SafeNormalize(Vector3(height * half.z * c, half.x * half.z, height * half.x * s),
                             Vector3(0.0f, 1.0f, 0.0f));
    };
    const std::uint32_t first = static_cast<std::uint32_t>(mesh->positions.size());
    for (int k = 0; k <= n; ++k) {
        float c = 0;
        float s = 0;
        RingAngle(k, n, c, s);
        AddVertex(*mesh, Vector3(half.x * c, -half.y, half.z * s), sideNormal(c, s),
                  Vector2(static_cast<float>(k) / static_cast<float>(n), 0.0f));
    }
    // One apex vertex per facet, facing the facet's middle, so the tip shades like the sides.
    for (int k = 0; k < n; ++k) {
        const float angle = kTau * (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        AddVertex(*mesh, Vector3(0.0f, half.y, 0.0f), sideNormal(std::cos(angle), std::sin(angle)),
                  Vector2((static_cast<float>(k) + 0.5f) / static_cast<float>(n), 1.0f));
    }
    const std::uint32_t apex = first + static_cast<std::uint32_t>(n) + 1;
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(n); ++k)
        AddTriangle(*mesh, first + k, apex + k, first + k + 1);
    AddCap(*mesh, -half.y, Vector2(half.x, half.z), n, false);
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Sphere(const Vector3& size, int segments, int rings) {
    auto mesh = NewMesh("Sphere");
    const int n = ClampCount(segments, 3, 256);
    const int bands = ClampCount(rings, 2, 128);
    std::vector<Ring> list;
    for (int j = 0; j <= bands; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(bands);
        if (j == 0 || j == bands) {
            list.push_back({0.0f, j == 0 ? -1.0f : 1.0f, 0.0f, v});
            continue;
        }
        const float latitude = Mathf::PI * (v - 0.5f);
        list.push_back({std::cos(latitude), std::sin(latitude), 0.0f, v});
    }
    AddLatitudeStrip(*mesh, list, n, glm::abs(size) * 0.5f);
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::Capsule(const Vector3& size, int segments, int rings) {
    auto mesh = NewMesh("Capsule");
    const int n = ClampCount(segments, 3, 256);
    const int bandsPerEnd = std::max(1, ClampCount(rings, 2, 128) / 2);
    const Vector3 half = glm::abs(size) * 0.5f;
    const float capHeight = std::min(std::max(half.x, half.z), half.y);
    const float middle = half.y - capHeight;
    const auto v = [&](float y) { return half.y > 0.0f ? (y + half.y) / (2.0f * half.y) : 0.0f; };
    std::vector<Ring> list;
    for (int end = 0; end < 2; ++end) {
        const float offset = end == 0 ? -middle : middle;
        for (int j = 0; j <= bandsPerEnd; ++j) {
            // Bottom end: south pole up to the equator; top end: equator up to the north pole.
            const float f = static_cast<float>(j) / static_cast<float>(bandsPerEnd);
            float c = 0;
            float s = 0;
            if (end == 0 && j == 0) {
                s = -1.0f;
            } else if (end == 1 && j == bandsPerEnd) {
                s = 1.0f;
            } else if ((end == 0 && j == bandsPerEnd) || (end == 1 && j == 0)) {
                c = 1.0f;
            } else {
                const float latitude = end == 0 ? Mathf::PI * 0.5f * (f - 1.0f) : Mathf::PI * 0.5f * f;
                c = std::cos(latitude);
                s = std::sin(latitude);
            }
            list.push_back({c, s, offset, v(s * capHeight + offset)});
        }
    }
    AddLatitudeStrip(*mesh, list, n, Vector3(half.x, capHeight, half.z));
    return Finish(std::move(mesh));
}

std::unique_ptr<Mesh> Primitives::IcoSphere(const Vector3& size, int subdivisions) {
    auto mesh = NewMesh("IcoSphere");
    const int levels = ClampCount(subdivisions, 0, 5);
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> points{{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0},
                                {0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi},
                                {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
    for (Vector3& p : points) p = glm::normalize(p);
    std::vector<std::uint32_t> faces{0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                     4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                     6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
        const auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            if (auto it = midpoints.find(key); it != midpoints.end()) return it->second;
            points.push_back(glm::normalize(points[a] + points[b]));
            const auto index = static_cast<std::uint32_t>(points.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::uint32_t> finer;
        finer.reserve(faces.size() * 4);
        for (std::size_t i = 0; i < faces.size(); i += 3) {
            const std::uint32_t a = faces[i];
            const std::uint32_t b = faces[i + 1];
            const std::uint32_t c = faces[i + 2];
            const std::uint32_t ab = midpoint(a, b);
            const std::uint32_t bc = midpoint(b, c);
            const std::uint32_t ca = midpoint(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(finer);
    }
    const Vector3 radii = glm::abs(size) * 0.5f;
    for (const Vector3& d : points) {
        const Vector2 uv(0.5f + std::atan2(d.z, d.x) / kTau,
                         0.5f + std::asin(std::clamp(d.y, -1.0f, 1.0f)) / Mathf::PI);
        AddVertex(*mesh, d * radii, EllipsoidNormal(d, radii), uv);
    }
    for (std::size_t i = 0; i < faces.size(); i += 3) {
        std::uint32_t a = faces[i];
        std::uint32_t b = faces[i + 1];
        std::uint32_t c = faces[i + 2];
        // The icosahedron table mixes windings; a convex shape around the origin can face out by test.
        const Vector3 face = glm::cross(points[b] - points[a], points[c] - points[a]);
        if (glm::dot(face, points[a] + points[b] + points[c]) < 0.0f) std::swap(b, c);
        AddTriangle(*mesh, a, b, c);
    }
    return Finish(std::move(mesh));
}

}  // namespace engine
