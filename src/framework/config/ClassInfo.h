#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/config/Attribute.h"
#include "framework/config/ClassField.h"

class ClassObject;

// One class of the program as its registration table describes it: short and full name, its
// place in declaration order, a factory when it has a public parameterless constructor, its class
// annotations and its public fields.
class ClassInfo {
public:
    using Create = void* (*)();
    using Destroy = void (*)(void*);
    using Raise = void (*)(void*);

    ClassInfo(std::string name, std::string fullName, std::type_index id, Create create, Destroy destroy,
              Raise raise);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // Without namespaces ("Length"); FullName() keeps them ("MOLVE::Game::Length").
    const std::string& Name() const { return m_Name; }
    const std::string& FullName() const { return m_FullName; }
    std::type_index Id() const { return m_Id; }
    // Classes are in declaration order by (Order(), FullName()).
    int Order() const { return m_Order; }
    bool HasDefaultConstructor() const { return m_Create != nullptr; }

    const AttributeList& Attributes() const { return m_Attributes; }
    template <typename A>
    const A* GetAttribute() const {
        for (const auto& attribute : m_Attributes)
            if (const auto* typed = dynamic_cast<const A*>(attribute.get())) return typed;
        return nullptr;
    }

    const std::vector<std::unique_ptr<const ClassField>>& Fields() const { return m_Fields; }
    // Exact, case-sensitive.
    const ClassField* FindField(std::string_view name) const;
    template <typename A>
    const A* GetFieldAttribute(std::string_view field) const {
        const ClassField* found = FindField(field);
        return found != nullptr ? found->GetAttribute<A>() : nullptr;
    }

    // A new instance through the parameterless constructor; empty when the class has none.
    ClassObject CreateInstance() const;

    // For ClassObject: frees an instance made by CreateInstance; throws the instance's own pointer.
    void DestroyInstance(void* object) const { m_Destroy(object); }
    void RaiseInstance(void* object) const { m_Raise(object); }

    // Filled by the class's registration table.
    void SetOrder(int order) { m_Order = order; }
    void AddAttribute(std::unique_ptr<const Attribute> attribute) {
        m_Attributes.push_back(std::move(attribute));
    }
    void AddField(std::unique_ptr<const ClassField> field) { m_Fields.push_back(std::move(field)); }

private:
    std::string m_Name;
    std::string m_FullName;
    std::type_index m_Id;
    int m_Order = 0;
    Create m_Create;
    Destroy m_Destroy;
    Raise m_Raise;
    AttributeList m_Attributes;
    std::vector<std::unique_ptr<const ClassField>> m_Fields;
};
