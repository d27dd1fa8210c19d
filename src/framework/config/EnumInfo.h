#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/config/Attribute.h"

// The values of one enumeration with their names and annotations, as its registration table
// (EnumTable.h) declares them.
class EnumInfo {
public:
    struct Value {
        std::int64_t value;
        std::string name;
        AttributeList attributes;
    };

    explicit EnumInfo(std::string fullName) : m_FullName(std::move(fullName)) {}
    EnumInfo(const EnumInfo&) = delete;
    EnumInfo& operator=(const EnumInfo&) = delete;

    const std::string& FullName() const { return m_FullName; }
    const std::vector<Value>& Values() const { return m_Values; }
    // The first declared entry of that value (aliases share a value), or null.
    const Value* Find(std::int64_t value) const;
    const Value* FindByName(std::string_view name) const;

    void Add(Value value) { m_Values.push_back(std::move(value)); }

private:
    std::string m_FullName;
    std::vector<Value> m_Values;
};
