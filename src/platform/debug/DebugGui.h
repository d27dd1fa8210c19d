#pragma once

#include <string_view>

namespace engine {

// The immediate-mode widgets a debug hook may use; the window run backs them with the debug
// overlay's GUI. Headless runs never call a hook.
class DebugGui {
public:
    virtual ~DebugGui() = default;
    virtual void Text(std::string_view text) = 0;
    // True in the frame the button was clicked.
    virtual bool Button(std::string_view label) = 0;
    virtual void Separator() = 0;
};

}  // namespace engine
