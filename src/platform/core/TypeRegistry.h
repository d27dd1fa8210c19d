#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/NumberRange.h"
#include "platform/core/Object.h"

namespace engine {

class Component;
class GameObject;
class Asset;
class LoadContext;
class CloneContext;

// One serialised field: read from content, copied when an object is instantiated. Declared once
// per member in a table beside the class; the loader, the cloner and the inspector all walk it.
class FieldBase {
public:
    explicit FieldBase(std::string name) : m_Name(std::move(name)) {}
    virtual ~FieldBase() = default;
    const std::string& Name() const { return m_Name; }
    virtual void Read(void* owner, const nlohmann::json& value, LoadContext& ctx) const = 0;
    virtual void Copy(void* dst, const void* src, CloneContext& ctx) const = 0;
    virtual nlohmann::json Describe(const void* owner) const = 0;
    // The member behind the field, for the other views of this one table (a config table stores
    // table cells into it): where it lives in owner, its C++ type and that type's name. A field
    // written by hand (no single member) has none: null, void.
    virtual void* Address(void* /*owner*/) const { return nullptr; }
    virtual std::type_index ValueType() const { return typeid(void); }
    virtual std::string ValueTypeName() const { return "void"; }
    // Whether that type is an instance of a class template over types (std::vector<int>).
    virtual bool ValueIsTypeTemplate() const { return false; }
    // A reference field set from an object found by path (the panels' control bindings): a
    // GameObject reference takes `object`, a component reference its first component of the
    // field's type, or none. False, and nothing set, for a field of another kind.
    virtual bool BindObject(void* /*owner*/, GameObject& /*object*/) const { return false; }

    // Limits authored in the field table: every number the field holds lies in Range(); a list
    // holds at most MaxCount() entries. The loader refuses content past them before reading it.
    const std::optional<NumberRange>& Range() const { return m_Range; }
    const std::optional<std::size_t>& MaxCount() const { return m_MaxCount; }
    void SetRange(const NumberRange& range) { m_Range = range; }
    void SetMaxCount(std::size_t count) { m_MaxCount = count; }
    // A reference in this field to content that failed to load reads as none, without a second error.
    bool SkipsBroken() const { return m_SkipsBroken; }
    void SetSkipsBroken(bool on) { m_SkipsBroken = on; }

    // Fails through ctx (file and JSON pointer) when the content value breaks a limit.
    void CheckLimits(const nlohmann::json& value, LoadContext& ctx) const;
    // What the field's current value on `owner` breaks, as lines naming the field; empty when sound.
    std::vector<std::string> LimitProblems(const void* owner) const;

private:
    std::string m_Name;
    std::optional<NumberRange> m_Range;
    std::optional<std::size_t> m_MaxCount;
    bool m_SkipsBroken = false;
};

using FieldList = std::vector<std::shared_ptr<const FieldBase>>;

// Every limit a value of the type breaks, field by field, for the content validator.
std::vector<std::string> LimitProblems(const FieldList& fields, const void* owner);

// A registered component or asset type: its name in content, how to make one, its fields.
class TypeInfo {
public:
    enum class Kind { Component, Asset };
    TypeInfo(std::string name, Kind kind, std::function<std::unique_ptr<Object>()> factory,
             void* (*toOwner)(Object*), FieldList fields)
        : m_Name(std::move(name)),
          m_Kind(kind),
          m_Factory(std::move(factory)),
          m_ToOwner(toOwner),
          m_Fields(std::move(fields)) {}

    const std::string& Name() const { return m_Name; }
    Kind GetKind() const { return m_Kind; }
    std::unique_ptr<Object> Create() const { return m_Factory(); }
    void* Owner(Object* object) const { return m_ToOwner(object); }
    const void* Owner(const Object* object) const { return m_ToOwner(const_cast<Object*>(object)); }
    const FieldList& Fields() const { return m_Fields; }
    const FieldBase* FindField(std::string_view name) const;

private:
    std::string m_Name;
    Kind m_Kind;
    std::function<std::unique_ptr<Object>()> m_Factory;
    void* (*m_ToOwner)(Object*);
    FieldList m_Fields;
};

// Name -> type. Filled once at start-up (crowdbus::RegisterAllTypes, which runs each folder's
// RegisterTypes) and read-only afterwards; a lookup before that is reported once as an error in
// the start-up order, rather than read as unknown content.
class TypeRegistry {
public:
    static TypeRegistry& Instance();
    // The stored type, or null when the name was taken (the first registration stays).
    const TypeInfo* Add(std::unique_ptr<TypeInfo> type);
    const TypeInfo* Find(std::string_view name) const;
    // The registered type of a live object (by its dynamic type), or null.
    const TypeInfo* TypeOf(const Object& object) const;
    std::vector<const TypeInfo*> All() const;

    template <typename T>
    const TypeInfo* Of() const {
        CheckFilled();
        return Bound(std::type_index(typeid(T)));
    }
    void Bind(std::type_index id, const TypeInfo* type) { m_ByTypeId[id] = type; }
    // The type bound to id, without the start-up check (registration itself asks this).
    const TypeInfo* Bound(std::type_index id) const {
        auto it = m_ByTypeId.find(id);
        return it == m_ByTypeId.end() ? nullptr : it->second;
    }

    // Start-up marks the registry filled once every folder has registered its types.
    void MarkFilled() { m_Filled = true; }
    bool Filled() const { return m_Filled; }

private:
    void CheckFilled() const {
        if (!m_Filled) [[unlikely]]
            ReportReadBeforeFill();
    }
    void ReportReadBeforeFill() const;

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m_ByName;
    std::map<std::type_index, const TypeInfo*> m_ByTypeId;
    bool m_Filled = false;
    mutable bool m_ReportedEarlyRead = false;
};

}  // namespace engine
