#include "framework/config/CNNameAttribute.h"

#include <utility>

CNNameAttribute::CNNameAttribute(std::string name, bool readOnly)
    : ReadOnly(readOnly), name(std::move(name)) {}
