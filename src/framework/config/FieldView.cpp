#include "framework/config/FieldView.h"

#include <cstdint>
#include <typeindex>
#include <utility>

#include "framework/config/ReflectionHelp.h"

namespace {

template <typename M>
void StoreAs(void* slot, const CellValue& value) {
    *static_cast<M*>(slot) = ReflectionHelp::ConvertTo<M>(value);
}

template <typename... M>
FieldView::Store StoreOf(std::type_index type) {
    FieldView::Store found = nullptr;
    ((found = found == nullptr && type == std::type_index(typeid(M)) ? &StoreAs<M> : found), ...);
    return found;
}

// Every member type a cell converts to (ReflectionHelp::Converts).
FieldView::Store StoreFor(std::type_index type) {
    return StoreOf<bool, char, signed char, unsigned char, short, unsigned short, int, unsigned, long,
                   unsigned long, long long, unsigned long long, float, double, long double, std::string>(
        type);
}

}  // namespace

FieldView::FieldView(const engine::FieldBase& field, AttributeList attributes)
    : ClassField(field.Name(), std::move(attributes)), m_Field(field), m_Store(StoreFor(field.ValueType())) {}

FieldView::FieldView(std::shared_ptr<const engine::FieldBase> field, AttributeList attributes)
    : ClassField(field->Name(), std::move(attributes)),
      m_Owned(std::move(field)),
      m_Field(*m_Owned),
      m_Store(StoreFor(m_Field.ValueType())) {}

void FieldView::Assign(void* owner, const CellValue& value) const {
    void* slot = m_Field.Address(owner);
    if (m_Store == nullptr || slot == nullptr)
        ReflectionHelp::FailConversion(value, m_Field.ValueTypeName(), m_Field.ValueIsTypeTemplate());
    m_Store(slot, value);
}
