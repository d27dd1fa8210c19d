#pragma once

#include "framework/config/Attribute.h"

// An editor display flag of a field.
class ReadOnly : public Attribute {
public:
    explicit ReadOnly(bool readOnly = true);

    bool readOnly;
};
