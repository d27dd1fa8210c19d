#pragma once

#include "framework/pool/IPool.h"

namespace MOLVE::Manager {

// A plain pooled object; `active` tells its pool whether it is in use.
class ReferenceBase : public IPool {
public:
    void Wake() override { active = true; }
    void Recycle() override { active = false; }

    bool active = false;
};

}  // namespace MOLVE::Manager
