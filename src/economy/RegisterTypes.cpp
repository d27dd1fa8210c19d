#include "economy/RegisterTypes.h"

#include "economy/UpgradePanel.h"
#include "platform/core/Fields.h"
#include "ui/UIManager.h"

namespace crowdbus::economy {

void RegisterTypes([[maybe_unused]] engine::TypeRegistry& registry) {
    // Panels, created in the order each states beside its class.
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::UpgradePanel>();
}

}  // namespace crowdbus::economy
