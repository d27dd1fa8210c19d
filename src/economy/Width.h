#pragma once

#include "economy/UpgradeProp.h"

namespace MOLVE::Manager {

// The bus's width, stored under "Width".
class Width final : public UpgradeProp {
public:
    Width() : UpgradeProp("Width") { Load(); }
};

}  // namespace MOLVE::Manager
