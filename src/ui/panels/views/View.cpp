/*
 * Switches the view's whole game object, not just this component, on and off.
 */
#include "ui/panels/views/View.h"

#include "platform/core/GameObject.h"

namespace Korvane::Core {

void View::Show() {
    gameObject().SetActive(true);
}

void View::Hide() {
    gameObject().SetActive(false);
}

}  // namespace Korvane::Core
