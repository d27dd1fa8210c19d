#include "platform/render/Material.h"

#include "platform/core/Fields.h"

namespace engine {
namespace {

constexpr std::string_view kMainColor = "_Color";
constexpr std::string_view kEmissionColor = "_EmissionColor";

template <typename T>
T* Find(std::vector<Material::Property<T>>& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p.value;
    return nullptr;
}

template <typename T>
const T* Find(const std::vector<Material::Property<T>>& list, std::string_view name) {
    for (const auto& p : list)
        if (p.name == name) return &p.value;
    return nullptr;
}

template <typename T>
void Set(std::vector<Material::Property<T>>& list, std::string_view name, const T& value) {
    if (T* existing = Find(list, name)) {
        *existing = value;
        return;
    }
    list.push_back({std::string(name), value});
}

// Vectors in content may give 2, 3 or 4 numbers ("_Center": [0.5, 0.5]); the rest are 0.
void ReadVector(Vector4& out, const nlohmann::json& value, LoadContext& ctx) {
    if (!value.is_array() || value.size() < 2 || value.size() > 4 || !AllNumbers(value))
        ctx.Fail("expected an array of 2 to 4 numbers");
    out = Vector4(0.0f);
    for (std::size_t i = 0; i < value.size(); ++i) out[static_cast<int>(i)] = value[i].get<float>();
}

void Assign(Material& material, const std::string& name, float value) {
    material.SetFloat(name, value);
}
void Assign(Material& material, const std::string& name, const Color& value) {
    material.SetColor(name, value);
}
void Assign(Material& material, const std::string& name, const Vector4& value) {
    material.SetVector(name, value);
}

// A table of named properties, read from a JSON object {"name": value}.
template <typename T>
class PropertyTableField final : public FieldBase {
public:
    using Table = std::vector<Material::Property<T>>;
    PropertyTableField(std::string name, Table Material::*member)
        : FieldBase(std::move(name)), m_Member(member) {}

    void Read(void* owner, const nlohmann::json& value, LoadContext& ctx) const override {
        if (!value.is_object()) ctx.Fail("expected an object of named values");
        Material& material = *static_cast<Material*>(owner);
        for (auto it = value.begin(); it != value.end(); ++it) {
            LoadContext::Scope scope(ctx, it.key());
            T read{};
            if constexpr (std::is_same_v<T, Vector4>) {
                ReadVector(read, it.value(), ctx);
            } else {
                FieldTraits<T>::Read(read, it.value(), ctx);
            }
            Assign(material, it.key(), read);
        }
    }
    void Copy(void* dst, const void* src, CloneContext& /*ctx*/) const override {
        static_cast<Material*>(dst)->*m_Member = static_cast<const Material*>(src)->*m_Member;
    }
    nlohmann::json Describe(const void* owner) const override {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& p : static_cast<const Material*>(owner)->*m_Member)
            out[p.name] = FieldTraits<T>::Describe(p.value);
        return out;
    }

private:
    Table Material::*m_Member;
};

}  // namespace

void Material::SetFloat(std::string_view name, float value) {
    Set(m_Floats, name, value);
}

float Material::GetFloat(std::string_view name, float fallback) const {
    const float* value = Find(m_Floats, name);
    return value != nullptr ? *value : fallback;
}

void Material::SetColor(std::string_view name, const Color& value) {
    if (name == kMainColor) {
        color = value;
    } else if (name == kEmissionColor) {
        emission = value;
    } else {
        Set(m_Colors, name, value);
    }
}

Color Material::GetColor(std::string_view name, Color fallback) const {
    if (name == kMainColor) return color;
    if (name == kEmissionColor) return emission;
    const Color* value = Find(m_Colors, name);
    return value != nullptr ? *value : fallback;
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    Set(m_Vectors, name, value);
}

Vector4 Material::GetVector(std::string_view name, const Vector4& fallback) const {
    const Vector4* value = Find(m_Vectors, name);
    return value != nullptr ? *value : fallback;
}

bool Material::HasProperty(std::string_view name) const {
    return name == kMainColor || name == kEmissionColor || Find(m_Floats, name) != nullptr ||
           Find(m_Colors, name) != nullptr || Find(m_Vectors, name) != nullptr;
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    copy->SetName(Name() + " (Instance)");
    copy->shader = shader;
    copy->color = color;
    copy->texture = texture;
    copy->textureOffset = textureOffset;
    copy->textureScale = textureScale;
    copy->transparent = transparent;
    copy->emission = emission;
    copy->m_Floats = m_Floats;
    copy->m_Colors = m_Colors;
    copy->m_Vectors = m_Vectors;
    return copy;
}

FieldList Material::ContentFields() {
    return {CROWDBUS_FIELD(Material, shader),
            CROWDBUS_FIELD(Material, color),
            CROWDBUS_FIELD(Material, texture),
            CROWDBUS_FIELD(Material, textureOffset),
            CROWDBUS_FIELD(Material, textureScale),
            CROWDBUS_FIELD(Material, transparent),
            CROWDBUS_FIELD(Material, emission),
            std::make_shared<PropertyTableField<float>>("floats", &Material::m_Floats),
            std::make_shared<PropertyTableField<Color>>("colors", &Material::m_Colors),
            std::make_shared<PropertyTableField<Vector4>>("vectors", &Material::m_Vectors)};
}

}  // namespace engine

CROWDBUS_REGISTER_ASSET(engine::Material, engine::Material::ContentFields())
