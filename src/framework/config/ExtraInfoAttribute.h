#pragma once

#include <cstdint>
#include <string>

#include "framework/config/Attribute.h"

// A note shown beside a field in the editor. messageType: 0 none, 1 information, 2 warning, 3 error.
class ExtraInfoAttribute : public Attribute {
public:
    explicit ExtraInfoAttribute(std::string message, std::int32_t messageType = 1);

    std::string message;
    std::int32_t messageType;
};
