#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include "framework/config/EnumInfo.h"

// The program's enumerations that carry value annotations. Filled at start-up (RegisterEnumTable
// from a folder's RegisterTypes); read-only afterwards. Main thread only.
class EnumRegistry {
public:
    static EnumRegistry& Instance();

    // Keeps the first table when an enumeration is registered twice; returns whether info was taken.
    bool Add(std::type_index id, std::unique_ptr<EnumInfo> info);
    const EnumInfo* Find(std::type_index id) const;
    template <typename E>
    const EnumInfo* Of() const {
        return Find(std::type_index(typeid(E)));
    }

private:
    EnumRegistry() = default;

    std::map<std::type_index, std::unique_ptr<EnumInfo>> m_ById;
};
