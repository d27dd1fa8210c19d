#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/TypeRegistry.h"

namespace engine {

// A directional light shining along its transform's forward (+Z).
// Content: {"type": "engine::Light", "color": "#FFF4E0", "intensity": 1.1}
class Light final : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;

    Vector3 Direction() const;

    // The light the renderer uses: the first active and enabled one, or null.
    static Light* main();

    static FieldList ContentFields();
};

}  // namespace engine
