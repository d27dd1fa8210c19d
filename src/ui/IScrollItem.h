#pragma once

#include "framework/pool/IPool.h"

namespace MOLVE::UIFramework {

// The content handler of one item object of a recycling scroll list: told which entry to show
// whenever the list moves it. Wake() when the list makes the item, Recycle() when it lets it go.
class IScrollItem : public MOLVE::Manager::IPool {
public:
    virtual void UpdateContent(int index) = 0;

protected:
    IScrollItem() = default;
};

}  // namespace MOLVE::UIFramework
