#pragma once

#include <string>

#include "framework/config/Attribute.h"
#include "framework/config/CellValue.h"

// A public field of a registered class: its name, its annotations, and how a table value is
// stored into it.
class ClassField {
public:
    virtual ~ClassField();
    ClassField(const ClassField&) = delete;
    ClassField& operator=(const ClassField&) = delete;

    const std::string& Name() const { return m_Name; }
    const AttributeList& Attributes() const { return m_Attributes; }
    // The first annotation that is an A, or null.
    template <typename A>
    const A* GetAttribute() const {
        for (const auto& attribute : m_Attributes)
            if (const auto* typed = dynamic_cast<const A*>(attribute.get())) return typed;
        return nullptr;
    }

    // Converts value to the field's type (ReflectionHelp::ConvertTo) and stores it in owner, an
    // object of exactly the registered class. Throws when the value cannot be converted.
    virtual void Assign(void* owner, const CellValue& value) const = 0;

protected:
    ClassField(std::string name, AttributeList attributes);

private:
    std::string m_Name;
    AttributeList m_Attributes;
};
