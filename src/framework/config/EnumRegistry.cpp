#include "framework/config/EnumRegistry.h"

#include <utility>

EnumRegistry& EnumRegistry::Instance() {
    static EnumRegistry registry;
    return registry;
}

bool EnumRegistry::Add(std::type_index id, std::unique_ptr<EnumInfo> info) {
    return m_ById.emplace(id, std::move(info)).second;
}

const EnumInfo* EnumRegistry::Find(std::type_index id) const {
    const auto it = m_ById.find(id);
    return it == m_ById.end() ? nullptr : it->second.get();
}
