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

void TypeRegistry::ReportReadBeforeFill() const {
    if (m_ReportedEarlyRead) return;
    m_ReportedEarlyRead = true;
    Log::Error(
        "Type registry read before the types were registered (crowdbus::RegisterAllTypes() runs first)");
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    CheckFilled();
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::TypeOf(const Object& object) const {
    CheckFilled();
    return Bound(std::type_index(typeid(object)));
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    CheckFilled();
    std::vector<const TypeInfo*> out;
    for (const auto& [name, type] : m_ByName) out.push_back(type.get());
    return out;
}

}  // namespace engine
