#pragma once

#include <string>
#include <utility>

#include "framework/config/ClassField.h"
#include "framework/config/ReflectionHelp.h"

// A field reached through a member pointer of the registered class C.
template <typename C, typename M>
class MemberField final : public ClassField {
public:
    MemberField(std::string name, M C::*member, AttributeList attributes)
        : ClassField(std::move(name), std::move(attributes)), m_Member(member) {}

    void Assign(void* owner, const CellValue& value) const override {
        if constexpr (ReflectionHelp::Converts<M>()) {
            static_cast<C*>(owner)->*m_Member = ReflectionHelp::ConvertTo<M>(value);
        } else {
            ReflectionHelp::FailConversion<M>(value);
        }
    }

private:
    M C::*m_Member;
};
