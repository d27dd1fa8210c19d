#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/config/Attribute.h"
#include "framework/config/ClassInfo.h"
#include "framework/config/ClassObject.h"
#include "framework/config/ClassRegistry.h"
#include "framework/config/EnumRegistry.h"
#include "framework/utils/Extend.h"
#include "platform/core/TypeName.h"

// Lookups of one annotation class T over the registration tables.
template <typename T>
class AttributeHelp {
    static_assert(std::is_base_of_v<Attribute, T>, "T is an annotation class");

public:
    // Every registered class whose own table carries a T, in declaration order.
    static std::vector<const ClassInfo*> Handle() {
        std::vector<const ClassInfo*> found;
        for (const ClassInfo* info : ClassRegistry::Instance().All())
            if (IsMyAttribute(info->Attributes())) found.push_back(info);
        return found;
    }

    static bool IsMyAttribute(const AttributeList& attrs) {
        for (const auto& attribute : attrs)
            if (dynamic_cast<const T*>(attribute.get()) != nullptr) return true;
        return false;
    }

    // An instance of the class registered under type's full name, or empty when there is none or
    // it has no parameterless constructor.
    static ClassObject Type2Obj(const ClassInfo* type) {
        if (type == nullptr) return {};
        const ClassInfo* found = ClassRegistry::Instance().FindByFullName(type->FullName());
        return found != nullptr ? found->CreateInstance() : ClassObject{};
    }

    // The T annotation of an enumeration value, or null. A value the enumeration's table does not
    // name is logged as an error.
    template <typename E>
    static const T* GetAttribute(E enumValue) {
        static_assert(std::is_enum_v<E>, "GetAttribute takes an enumeration value");
        const EnumInfo* info = EnumRegistry::Instance().Of<E>();
        const auto number = static_cast<std::int64_t>(enumValue);
        if (info == nullptr) {
            LogLookupError(std::string(engine::QualifiedTypeName<E>()) +
                           " has no registration table (value " + std::to_string(number) + ")");
            return nullptr;
        }
        const EnumInfo::Value* value = info->Find(number);
        if (value == nullptr) {
            LogLookupError(info->FullName() + " has no value " + std::to_string(number));
            return nullptr;
        }
        for (const auto& attribute : value->attributes)
            if (const auto* typed = dynamic_cast<const T*>(attribute.get())) return typed;
        return nullptr;
    }

private:
    static void LogLookupError(const std::string& what) {
        Extend::Error(Extend::Colorful(
            "GetAttribute<" + std::string(engine::QualifiedTypeName<T>()) + ">: " + what, "#FF0000"));
    }
};
