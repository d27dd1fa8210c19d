#include "ui/UI.h"

#include "framework/utils/Extend.h"

namespace MOLVE::UIFramework {

void UI::Initialize(engine::GameObject* root) {
    s_ManagerGo = root;
    s_Canvas = root != nullptr ? root->GetComponentInChildren<engine::ui::Canvas>(true) : nullptr;
    engine::ui::Canvas* canvas = s_Canvas.Get();
    s_Rect = canvas != nullptr ? canvas->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    engine::Transform* rect = canvas != nullptr ? &canvas->transform() : nullptr;
    engine::Transform* views = rect != nullptr ? rect->Find("Root/Views") : nullptr;
    engine::Transform* background = rect != nullptr ? rect->Find("Root/Background") : nullptr;
    s_View = views != nullptr ? &views->gameObject() : nullptr;
    s_Background = background != nullptr ? &background->gameObject() : nullptr;
    s_UICamera = nullptr;
    Extend::SetUIRoot(s_Rect.Get());
}

engine::Camera* UI::UICamera() {
    if (engine::Camera* kept = s_UICamera.Get()) return kept;
    engine::GameObject* root = s_ManagerGo.Get();
    s_UICamera = root != nullptr ? root->GetComponentInChildren<engine::Camera>(true) : nullptr;
    return s_UICamera.Get();
}

}  // namespace MOLVE::UIFramework
