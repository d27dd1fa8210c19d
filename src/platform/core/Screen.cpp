#include "platform/core/Screen.h"

#include "platform/core/EngineServices.h"

namespace engine {
namespace {
const ScreenState& Current() {
    static const ScreenState kPhone{};
    const EngineServices* services = detail::CurrentServices();
    return services != nullptr ? services->screen : kPhone;
}
// Without a world there is no screen to set: a new world starts with the phone screen anyway, so
// restoring the defaults after a world is gone is simply done.
ScreenState* Writable() {
    EngineServices* const services = detail::CurrentServices();
    return services != nullptr ? &services->screen : nullptr;
}
}  // namespace

int Screen::width() {
    return Current().width;
}
int Screen::height() {
    return Current().height;
}
float Screen::dpi() {
    return Current().dpi;
}
Rect Screen::safeArea() {
    const ScreenState& s = Current();
    return s.safeArea.width > 0 ? s.safeArea : Rect{0, 0, float(s.width), float(s.height)};
}
void Screen::SetSize(int width, int height) {
    if (ScreenState* s = Writable()) {
        s->width = width;
        s->height = height;
    }
}
void Screen::SetSafeArea(const Rect& area) {
    if (ScreenState* s = Writable()) s->safeArea = area;
}
void Screen::SetDpi(float dpi) {
    if (ScreenState* s = Writable()) s->dpi = dpi;
}

}  // namespace engine
