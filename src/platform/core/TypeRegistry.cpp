#include "platform/core/TypeRegistry.h"

#include "platform/core/Log.h"

namespace engine {

const FieldBase* TypeInfo::FindField(std::string_view name) const {
    for (const auto& f : m_Fields)
        if (f->Name() == name) return f.get();
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> type) {
    const std::string name = type->Name();
    if (m_ByName.count(name) != 0) {
        Log::Error("Type '" + name + "' is registered twice; the first registration stays");
        return nullptr;
    }
    const TypeInfo* stored = type.get();
    m_ByName.emplace(name, std::move(type));
    return stored;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::TypeOf(const Object& object) const {
    auto it = m_ByTypeId.find(std::type_index(typeid(object)));
    return it == m_ByTypeId.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, type] : m_ByName) out.push_back(type.get());
    return out;
}

}  // namespace engine
