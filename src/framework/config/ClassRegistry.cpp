#include "framework/config/ClassRegistry.h"

#include <algorithm>
#include <utility>

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::Add(std::unique_ptr<ClassInfo> info) {
    const std::type_index id = info->Id();
    if (m_ById.contains(id)) return false;
    m_Ordered.push_back(info.get());
    m_ById.emplace(id, std::move(info));
    m_Sorted = false;
    return true;
}

const std::vector<const ClassInfo*>& ClassRegistry::All() const {
    if (!m_Sorted) {
        // The order of the registration calls says nothing about declaration order; the tables
        // state their place instead.
        std::stable_sort(m_Ordered.begin(), m_Ordered.end(), [](const ClassInfo* a, const ClassInfo* b) {
            if (a->Order() != b->Order()) return a->Order() < b->Order();
            return a->FullName() < b->FullName();
        });
        m_Sorted = true;
    }
    return m_Ordered;
}

const ClassInfo* ClassRegistry::Find(std::type_index id) const {
    const auto it = m_ById.find(id);
    return it == m_ById.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::FindByFullName(std::string_view fullName) const {
    for (const ClassInfo* info : All())
        if (info->FullName() == fullName) return info;
    return nullptr;
}

const ClassInfo* ClassRegistry::FindByName(std::string_view name) const {
    for (const ClassInfo* info : All())
        if (info->Name() == name) return info;
    return nullptr;
}
