#include "framework/config/ClassField.h"

#include <utility>

ClassField::ClassField(std::string name, AttributeList attributes)
    : m_Name(std::move(name)), m_Attributes(std::move(attributes)) {}

ClassField::~ClassField() = default;
