#pragma once

#include <string>

#include "framework/config/ReadOnly.h"

// The display name of a field in the editor.
class CNNameAttribute : public ReadOnly {
public:
    explicit CNNameAttribute(std::string name, bool readOnly = false);

    std::string name;
};
