#pragma once

#include <string>

#include "framework/config/Attribute.h"

// A description of an enumeration value or a class.
class RemarkAttribute : public Attribute {
public:
    explicit RemarkAttribute(std::string remark);

    std::string Remark;
};
