#pragma once

#include <memory>
#include <string>

#include "framework/config/ClassField.h"
#include "platform/core/TypeRegistry.h"

// A config-table field that is a view of the class's one field table (the fields the content
// loader reads, written beside the class in platform/core/Fields.h form): the member pointer
// lives only there; the view adds the annotations and stores table cells through it, converted
// as ReflectionHelp::ConvertTo does for the member's type.
class FieldView final : public ClassField {
public:
    using Store = void (*)(void* slot, const CellValue& value);

    FieldView(const engine::FieldBase& field, AttributeList attributes);
    // A view that owns its field: a member a class table names by pointer, read through the same
    // engine field as a registered one.
    FieldView(std::shared_ptr<const engine::FieldBase> field, AttributeList attributes);
    void Assign(void* owner, const CellValue& value) const override;

private:
    std::shared_ptr<const engine::FieldBase> m_Owned;
    const engine::FieldBase& m_Field;
    // Null when no cell converts to the member's type (Assign then fails as ConvertTo does).
    Store m_Store;
};
