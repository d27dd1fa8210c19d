#pragma once

#include <string>

#include "debug/SpecialAction.h"
#include "platform/core/Fields.h"

// One row of the authored key table.
struct KeyboardActionMap {
    std::string keyControl;  // the control's path in the input system; not read by the manager
    std::string key;         // the key's name, e.g. "G"
    SpecialAction specialAction = SpecialAction::None;
    static const engine::FieldList& SerializedFields();
};
