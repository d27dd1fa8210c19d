#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace MOLVE::UIFramework {

// The root of the user interface: the instantiated "UI/[UIManager]" and the nodes panels hang on.
class UI {
public:
    static constexpr const char* UIManagerPath = "UI/[UIManager]";

    static void Initialize(engine::GameObject* root);
    static engine::GameObject* ManagerGo() { return s_ManagerGo.Get(); }
    static engine::ui::Canvas* Canvas() { return s_Canvas.Get(); }
    static engine::ui::RectTransform* Rect() { return s_Rect.Get(); }
    static engine::GameObject* View() { return s_View.Get(); }
    static engine::GameObject* Background() { return s_Background.Get(); }
    // The first camera under the root, looked up again once the kept one is gone.
    static engine::Camera* UICamera();

private:
    static inline engine::Ref<engine::GameObject> s_ManagerGo;
    static inline engine::Ref<engine::ui::Canvas> s_Canvas;
    static inline engine::Ref<engine::ui::RectTransform> s_Rect;
    static inline engine::Ref<engine::GameObject> s_View;
    static inline engine::Ref<engine::GameObject> s_Background;
    static inline engine::Ref<engine::Camera> s_UICamera;
};

}  // namespace MOLVE::UIFramework
