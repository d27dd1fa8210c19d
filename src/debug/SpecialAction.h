#pragma once

#include <cstdint>

#include "platform/core/Fields.h"

// The named testing shortcuts.
enum class SpecialAction : std::int32_t { None = 0, GetMoney = 1 };

// The enumeration name ("GetMoney"); the special panel labels its buttons with it.
const char* SpecialActionName(SpecialAction action);

CROWDBUS_ENUM(SpecialAction, {"None", SpecialAction::None}, {"GetMoney", SpecialAction::GetMoney})
