/*
 * Adds GraphicMaterial, the one type handled here, to whichever registry the caller passes in.
 */
#include "platform/render/gl/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "platform/render/gl/ui/GraphicMaterial.h"

namespace engine::gl {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<engine::ui::GraphicMaterial>(registry);
}

}  // namespace engine::gl
