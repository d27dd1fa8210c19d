#pragma once

// The value annotations of an enumeration, written in the enumeration's own source file:
//
//   CROWDBUS_ENUM_TABLE(MOLVE::UIFramework::WinType) {
//       table.Value(WinType::None, "None", RemarkAttribute("空"))
//            .Value(WinType::Normal, "Normal", RemarkAttribute("正常UI 隐藏游戏本体"));
//   }
//
// The macro only defines the table; RegisterEnumTable<Type>() adds it to EnumRegistry, called from
// the registering folder's RegisterTypes at start-up.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/config/Attribute.h"
#include "framework/config/EnumInfo.h"
#include "framework/config/EnumRegistry.h"
#include "platform/core/TypeName.h"

template <typename E>
class EnumTable {
public:
    static_assert(std::is_enum_v<E>, "EnumTable describes an enumeration");

    explicit EnumTable(EnumInfo& info) : m_Info(info) {}

    template <typename... A>
    EnumTable& Value(E value, std::string name, A... attributes) {
        static_assert((std::is_base_of_v<Attribute, A> && ...), "annotations derive from Attribute");
        AttributeList list;
        (list.push_back(std::make_unique<const A>(std::move(attributes))), ...);
        m_Info.Add({static_cast<std::int64_t>(value), std::move(name), std::move(list)});
        return *this;
    }

private:
    EnumInfo& m_Info;
};

// The table of one enumeration, defined beside it by CROWDBUS_ENUM_TABLE.
template <typename E>
struct EnumTableOf {
    static void Describe(EnumTable<E>& table);
};

// Adds E's table to EnumRegistry; an enumeration already there keeps its first table (returns false).
template <typename E>
bool RegisterEnumTable() {
    if (EnumRegistry::Instance().Of<E>() != nullptr) return false;
    auto info = std::make_unique<EnumInfo>(std::string(engine::QualifiedTypeName<E>()));
    EnumTable<E> table(*info);
    EnumTableOf<E>::Describe(table);
    return EnumRegistry::Instance().Add(std::type_index(typeid(E)), std::move(info));
}

// Use once per type at global scope of a source file; the body that follows fills `table`.
#define CROWDBUS_ENUM_TABLE(Type) \
    template <>                   \
    void EnumTableOf<Type>::Describe([[maybe_unused]] ::EnumTable<Type>& table)
