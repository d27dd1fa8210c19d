/*
 * Chooses between the assigned material and a private clone of it. Once material() has made the
 * clone, sharedMaterial() returns that instead, until SetSharedMaterial drops it.
 */
#include "platform/render/gl/ui/GraphicMaterial.h"

#include "platform/core/Fields.h"

namespace engine::ui {

Material* GraphicMaterial::sharedMaterial() const {
    return m_Instance != nullptr ? m_Instance.get() : m_Material.Get();
}

void GraphicMaterial::SetSharedMaterial(Material* material) {
    // Pointers handed out earlier by material() end here; the next call clones the new material.
    m_Instance.reset();
    m_Material = material;
}

Material* GraphicMaterial::material() {
    if (m_Instance == nullptr) {
        const Material* source = m_Material.Get();
        if (source == nullptr) return nullptr;
        m_Instance = source->Clone();
    }
    return m_Instance.get();
}

bool GraphicMaterial::IsSpotlight(const Material& material) {
    return material.shader == "UI/Spotlight" || material.HasProperty("_Slider");
}

FieldList GraphicMaterial::ContentFields() {
    // Only the assigned material is a content field; the clone is not.
    return {MakeField<GraphicMaterial>("material", &GraphicMaterial::m_Material)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::GraphicMaterial, engine::ui::GraphicMaterial::ContentFields())
