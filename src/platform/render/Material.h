#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine {

// How a surface is drawn: a shader by name, its main colour and texture, and any number of named
// shader properties. Shared as content:
//
//   {"asset": "engine::Material", "shader": "Standard", "color": "#F2C14E",
//    "texture": "Textures/RoadLine.png", "textureOffset": [0, 0], "textureScale": [1, 8],
//    "transparent": false, "emission": "#000000",
//    "floats": {"_Slider": 0.5}, "colors": {"_TopColor": "#7FD3FF"}, "vectors": {"_Center": [0.5, 0.5]}}
//
// A renderer that wants its own changes asks MeshRenderer::material() for a copy.
class Material final : public Asset {
public:
    std::string shader = "Standard";
    Color color{};                // main colour
    std::string texture;          // resource path of the main texture; empty for none
    Vector2 textureOffset{0, 0};  // of the main texture, in texture units
    Vector2 textureScale{1, 1};
    bool transparent = false;
    Color emission = Color::black;

    // Named shader properties. "_Color" and "_EmissionColor" are `color` and `emission`.
    // Writing a property that exists allocates nothing.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(std::string_view name, Color fallback = Color::white) const;
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(std::string_view name, const Vector4& fallback = Vector4(0.0f)) const;
    bool HasProperty(std::string_view name) const;

    // A copy with every value and property; it belongs to whoever holds it, not to the content.
    std::unique_ptr<Material> Clone() const;

    template <typename T>
    struct Property {
        std::string name;
        T value;
    };
    const std::vector<Property<float>>& Floats() const { return m_Floats; }
    const std::vector<Property<Color>>& Colors() const { return m_Colors; }
    const std::vector<Property<Vector4>>& Vectors() const { return m_Vectors; }

    static FieldList ContentFields();

private:
    std::vector<Property<float>> m_Floats;
    std::vector<Property<Color>> m_Colors;
    std::vector<Property<Vector4>> m_Vectors;
};

}  // namespace engine
