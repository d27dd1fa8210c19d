#pragma once

#include "framework/update/IUpdate.h"
#include "framework/update/UpdateMode.h"

namespace MOLVE::Manager {

// The shorthands registrants use with the update dispatcher.
class UpdateExtend {
public:
    // Creates the dispatcher if there is none.
    static void Regist(IUpdate* update, UpdateMode mode = UpdateMode::Update);
    // Does nothing once the application is shutting down, so a registrant removing itself from its
    // disable handler never brings a new dispatcher into being then.
    static void Remove(IUpdate* update, UpdateMode mode = UpdateMode::Update);
};

}  // namespace MOLVE::Manager
