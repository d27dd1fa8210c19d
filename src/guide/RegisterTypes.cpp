/*
 * Enters the tutorial's types in the given registry so that they can be created by type, and
 * registers the guide panel with the user interface.
 */
#include "guide/RegisterTypes.h"

#include "guide/AdHand.h"
#include "guide/Arrow.h"
#include "guide/GuideManager.h"
#include "guide/GuideMask.h"
#include "guide/GuidePanel.h"
#include "guide/UpgradeGuide.h"
#include "platform/core/Fields.h"
#include "ui/UIManager.h"

namespace crowdbus::guide {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<MOLVE::Manager::GuideManager>(registry);
    engine::RegisterType<MOLVE::Manager::UpgradeGuide>(registry);
    engine::RegisterType<MOLVE::UIFramework::GuideMask>(registry);
    engine::RegisterType<MOLVE::UIFramework::Arrow>(registry);
    engine::RegisterType<MOLVE::UIFramework::AdHand>(registry);
    // The panel goes through RegisterPanel, which takes no registry, unlike the components above.
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::GuidePanel>();
}

}  // namespace crowdbus::guide
