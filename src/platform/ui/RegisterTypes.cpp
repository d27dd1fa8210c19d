#include "platform/ui/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LandscapeLayout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/Text.h"

namespace engine::ui {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<engine::ui::Button>(registry);
    engine::RegisterType<engine::ui::Canvas>(registry);
    engine::RegisterType<engine::ui::CanvasGroup>(registry);
    engine::RegisterType<engine::ui::ContentSizeFitter>(registry);
    engine::RegisterType<engine::ui::EventSystem>(registry);
    engine::RegisterType<engine::ui::HorizontalLayoutGroup>(registry);
    engine::RegisterType<engine::ui::Image>(registry);
    engine::RegisterType<engine::ui::LandscapeLayout>(registry);
    engine::RegisterType<engine::ui::Mask>(registry);
    engine::RegisterType<engine::ui::RectTransform>(registry);
    engine::RegisterType<engine::ui::SafeArea>(registry);
    engine::RegisterType<engine::ui::ScrollRect>(registry);
    engine::RegisterType<engine::ui::Slider>(registry);
    engine::RegisterType<engine::ui::Sprite>(registry);
    engine::RegisterType<engine::ui::SpriteSheet>(registry);
    engine::RegisterType<engine::ui::Text>(registry);
}

}  // namespace engine::ui
