#pragma once

#include "platform/core/Component.h"

namespace Korvane::Core {

// A screen of the view manager: shown by switching its object on, hidden by switching it off.
class View : public engine::Component {
public:
    virtual void Initialize() {}
    virtual void Show();
    virtual void Hide();

protected:
    View() = default;
};

}  // namespace Korvane::Core
