/*
 * Hands the scroll list and UIRule to the type registry, one call for each type.
 */
#include "ui/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "ui/ScrollListOptimization.h"
#include "ui/UIRule.h"

namespace crowdbus::ui {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<MOLVE::UIFramework::ScrollListOptimization>(registry);
    engine::RegisterType<MOLVE::UIFramework::UIRule>(registry);
}

}  // namespace crowdbus::ui
