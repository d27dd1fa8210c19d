#pragma once

// The value annotations of an enumeration, written in the enumeration's own source file:
//
//   CROWDBUS_ENUM_TABLE(MOLVE::UIFramework::WinType) {
//       table.Value(WinType::None, "None", RemarkAttribute("空"))
//            .Value(WinType::Normal, "Normal", RemarkAttribute("正常UI 隐藏游戏本体"));
//   }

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

template <typename E>
bool RegisterEnumTable(void (*describe)(EnumTable<E>&)) {
    auto info = std::make_unique<EnumInfo>(std::string(engine::QualifiedTypeName<E>()));
    EnumTable<E> table(*info);
    describe(table);
    return EnumRegistry::Instance().Add(std::type_index(typeid(E)), std::move(info));
}

// clang-format off
#define CROWDBUS_ENUM_TABLE_CONCAT_INNER(a, b) a##b
#define CROWDBUS_ENUM_TABLE_CONCAT(a, b) CROWDBUS_ENUM_TABLE_CONCAT_INNER(a, b)

// Use once per type at namespace scope of a source file; the body that follows fills `table`.
#define CROWDBUS_ENUM_TABLE(Type)                                                          \
    static void CROWDBUS_ENUM_TABLE_CONCAT(DescribeEnum_, __LINE__)(::EnumTable<Type>&);   \
    [[maybe_unused]] static const bool CROWDBUS_ENUM_TABLE_CONCAT(kEnumTable_, __LINE__) = \
        ::RegisterEnumTable<Type>(&CROWDBUS_ENUM_TABLE_CONCAT(DescribeEnum_, __LINE__));   \
    static void CROWDBUS_ENUM_TABLE_CONCAT(DescribeEnum_, __LINE__)([[maybe_unused]] ::EnumTable<Type>& table)
// clang-format on
