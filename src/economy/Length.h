#pragma once

#include "economy/UpgradeProp.h"

namespace MOLVE::Manager {

// The bus's length, stored under "Length".
class Length final : public UpgradeProp {
public:
    Length() : UpgradeProp("Length") { Load(); }
};

}  // namespace MOLVE::Manager
