#pragma once

#include <string_view>

#include "framework/config/ClassInfo.h"

// Finds a class of the program by name.
class DLLExtend {
public:
    // The class whose short name is exactly className; failing that, the first class in
    // declaration order whose short name contains it (case-sensitive). Null when none does.
    static const ClassInfo* GetConfigTypeByAssembley(std::string_view className);
};
