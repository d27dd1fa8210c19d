#pragma once

#include "platform/input/Input.h"

class InputHelp {
public:
    static bool isPressed() { return engine::Input::touchCount() > 0; }
    // Only meaningful while isPressed().
    static engine::Vector2 inputPosition() {
        return isPressed() ? engine::Input::GetTouch(0).position : engine::Vector2(0, 0);
    }
};
