#include "ui/panels/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "ui/UIManager.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/FailPanel.h"
#include "ui/panels/KorvaneButton.h"
#include "ui/panels/LoadingPanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/SettingPanel.h"
#include "ui/panels/SpecialPanel.h"
#include "ui/panels/views/Hud.h"
#include "ui/panels/views/LevelSelectButton.h"
#include "ui/panels/views/LevelSelectionScreen.h"
#include "ui/panels/views/SplashScreen.h"
#include "ui/panels/views/UIManager.h"

namespace crowdbus::ui::panels {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<Korvane::Core::KorvaneButton>(registry);
    engine::RegisterType<LoadingPanel>(registry);
    // The view toolkit: a view manager with its screens.
    engine::RegisterType<Korvane::Core::Hud>(registry);
    engine::RegisterType<Korvane::Core::LevelSelectButton>(registry);
    engine::RegisterType<Korvane::Core::LevelSelectionScreen>(registry);
    engine::RegisterType<Korvane::Core::SplashScreen>(registry);
    engine::RegisterType<Korvane::Core::UIManager>(registry);
    // Panels, created in the order each states beside its class.
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::BezierPanel>();
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::CompletePanel>();
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::FailPanel>();
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::MainPanel>();
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::SettingPanel>();
    MOLVE::UIFramework::RegisterPanel<MOLVE::UIFramework::SpecialPanel>();
}

}  // namespace crowdbus::ui::panels
