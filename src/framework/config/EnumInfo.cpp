#include "framework/config/EnumInfo.h"

const EnumInfo::Value* EnumInfo::Find(std::int64_t value) const {
    for (const Value& entry : m_Values)
        if (entry.value == value) return &entry;
    return nullptr;
}

const EnumInfo::Value* EnumInfo::FindByName(std::string_view name) const {
    for (const Value& entry : m_Values)
        if (entry.name == name) return &entry;
    return nullptr;
}
