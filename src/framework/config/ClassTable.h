#pragma once

// The registration table of a class, written in the class's own source file:
//
//   CROWDBUS_CLASS_TABLE(MOLVE::Game::Length) {
//       table.Order(1);
//   }
//   CROWDBUS_CLASS_TABLE(Korvane::Runner::MoveSelf) {
//       table.Field("towards", CNNameAttribute("移动朝向"));   // a field of MoveSelf's one table
//   }
//   CROWDBUS_CLASS_TABLE(MOLVE::UIFramework::MainPanel) {
//       table.Annotate(WinAttribute(WinEnum::Main, "UI/Main", WinType::Normal));
//   }
//
// The macro only defines the table; RegisterClassTable<Type>() runs it and adds the class to
// ClassRegistry, called from the registering folder's RegisterTypes at start-up (nothing runs
// before main). Classes are in declaration order by Order() (default 0), then by full name; a
// family whose order the game relies on gives each member its place.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/config/Attribute.h"
#include "framework/config/ClassInfo.h"
#include "framework/config/ClassRegistry.h"
#include "framework/config/FieldView.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

template <typename C>
class ClassTable {
public:
    explicit ClassTable(ClassInfo& info) : m_Info(info) {}

    ClassTable& Order(int place) {
        m_Info.SetOrder(place);
        return *this;
    }

    // A class annotation.
    template <typename A>
    ClassTable& Annotate(A attribute) {
        static_assert(std::is_base_of_v<Attribute, A>, "annotations derive from Attribute");
        m_Info.AddAttribute(std::make_unique<const A>(std::move(attribute)));
        return *this;
    }

    // A public field, in the order of the class's declaration, with its annotations. Members of a
    // base class are accepted. The member is read through an engine field (platform/core/Fields.h),
    // as a registered type's are, so its type is one the content loader reads.
    template <typename M, typename Owner, typename... A>
    ClassTable& Field(std::string name, M Owner::*member, A... attributes) {
        static_assert(!std::is_function_v<M>, "a field is a data member");
        static_assert(!std::is_const_v<M>, "a field the table writes cannot be const");
        static_assert(std::is_base_of_v<Owner, C>, "the member belongs to another class");
        static_assert((std::is_base_of_v<Attribute, A> && ...), "annotations derive from Attribute");
        AttributeList list;
        (list.push_back(std::make_unique<const A>(std::move(attributes))), ...);
        m_Info.AddField(std::make_unique<const FieldView>(engine::MakeField<C>(std::move(name), member),
                                                          std::move(list)));
        return *this;
    }

    // A field of C's one field table (its CROWDBUS_REGISTER_COMPONENT / _ASSET list, or the
    // SerializedFields() of a plain struct), with its annotations: the config table keeps no
    // member pointer of its own. C's type is registered first; a name the table lacks is logged
    // and left out.
    template <typename... A>
        requires(std::is_base_of_v<Attribute, A> && ...)
    ClassTable& Field(const std::string& name, A... attributes) {
        const engine::FieldBase* field = FindRegisteredField(name);
        if (field == nullptr) {
            engine::Log::Error("Class table of '" + m_Info.FullName() + "': no registered field '" + name +
                               "'");
            return *this;
        }
        AttributeList list;
        (list.push_back(std::make_unique<const A>(std::move(attributes))), ...);
        m_Info.AddField(std::make_unique<const FieldView>(*field, std::move(list)));
        return *this;
    }

private:
    const engine::FieldBase* FindRegisteredField(const std::string& name) const {
        if constexpr (engine::HasSerializedFields<C>::value) {
            for (const auto& f : C::SerializedFields())
                if (f->Name() == name) return f.get();
            return nullptr;
        } else {
            const engine::TypeInfo* type = engine::TypeRegistry::Instance().Bound(std::type_index(typeid(C)));
            return type != nullptr ? type->FindField(name) : nullptr;
        }
    }

    ClassInfo& m_Info;
};

// The table of one class, defined beside it by CROWDBUS_CLASS_TABLE.
template <typename C>
struct ClassTableOf {
    static void Describe(ClassTable<C>& table);
};

// Adds C's table to ClassRegistry; a class already there keeps its first table (returns false).
template <typename C>
bool RegisterClassTable() {
    if (ClassRegistry::Instance().Of<C>() != nullptr) return false;
    ClassInfo::Create create = nullptr;
    ClassInfo::Destroy destroy = nullptr;
    if constexpr (std::is_default_constructible_v<C> && std::is_destructible_v<C> && !std::is_abstract_v<C>) {
        create = []() -> void* { return new C(); };
        destroy = [](void* object) { delete static_cast<C*>(object); };
    }
    const ClassInfo::Raise raise = [](void* object) { throw static_cast<C*>(object); };
    auto info =
        std::make_unique<ClassInfo>(engine::ShortTypeName<C>(), std::string(engine::QualifiedTypeName<C>()),
                                    std::type_index(typeid(C)), create, destroy, raise);
    ClassTable<C> table(*info);
    ClassTableOf<C>::Describe(table);
    return ClassRegistry::Instance().Add(std::move(info));
}

// Use once per type at global scope of a source file; the body that follows fills `table`.
#define CROWDBUS_CLASS_TABLE(Type) \
    template <>                    \
    void ClassTableOf<Type>::Describe([[maybe_unused]] ::ClassTable<Type>& table)
