#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/config/ClassInfo.h"

// The program's own classes, as their registration tables (ClassTable.h) declare them, in
// declaration order. Filled at start-up (RegisterClassTable from a folder's RegisterTypes);
// read-only afterwards. Main thread only.
class ClassRegistry {
public:
    static ClassRegistry& Instance();

    // Keeps the first table when a class is registered twice; returns whether info was taken.
    bool Add(std::unique_ptr<ClassInfo> info);

    // Declaration order: by Order(), then by full name.
    const std::vector<const ClassInfo*>& All() const;
    const ClassInfo* Find(std::type_index id) const;
    const ClassInfo* FindByFullName(std::string_view fullName) const;
    // The first class in declaration order whose short name is exactly name.
    const ClassInfo* FindByName(std::string_view name) const;
    template <typename T>
    const ClassInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }

private:
    ClassRegistry() = default;

    std::map<std::type_index, std::unique_ptr<ClassInfo>> m_ById;
    mutable std::vector<const ClassInfo*> m_Ordered;
    mutable bool m_Sorted = true;
};
