#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"

namespace engine::ui {

// Gives the interface graphic on its object a material to draw with, for looks the plain image
// cannot give. A material with shader "UI/Spotlight" (or any with a "_Slider" property) darkens the
// graphic's rectangle except for a clear circle: "_Center" (x, y) is the circle's centre as an
// offset from the canvas centre in canvas units, "_Slider" its radius in canvas units.
// Content: {"type": "engine::ui::GraphicMaterial", "material": "asset:Materials/GuideMask"}.
//
// material() hands out this graphic's own copy (made on first call), so code can animate the
// spotlight without touching the shared asset.
class GraphicMaterial final : public Component {
public:
    // What is drawn with: the own copy once there is one, else the assigned material (or null).
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    Material* material();

    static bool IsSpotlight(const Material& material);
    static FieldList ContentFields();

private:
    Ref<Material> m_Material;
    std::unique_ptr<Material> m_Instance;
};

}  // namespace engine::ui
