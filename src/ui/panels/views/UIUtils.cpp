#include "ui/panels/views/UIUtils.h"

#include "platform/core/Errors.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Korvane::Core {

void UIUtils::ResizeToSafeArea(engine::ui::RectTransform* rectTransform, engine::ui::Canvas* canvas) {
    if (rectTransform == nullptr)
        throw engine::ArgumentError("Value cannot be null. (Parameter 'rectTransform')");
    const engine::Rect safe = engine::Screen::safeArea();
    // A root canvas covers the screen; a nested one its own rectangle, in pixels.
    engine::Rect pixels{0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                        static_cast<float>(engine::Screen::height())};
    if (canvas != nullptr && !canvas->isRootCanvas()) pixels = canvas->rectTransform().ScreenRect();
    // A canvas of no size has no shares to take.
    if (!(pixels.width > 0.0f) || !(pixels.height > 0.0f)) return;
    rectTransform->SetAnchorMin({safe.x / pixels.width, safe.y / pixels.height});
    rectTransform->SetAnchorMax(
        {(safe.x + safe.width) / pixels.width, (safe.y + safe.height) / pixels.height});
}

}  // namespace Korvane::Core
