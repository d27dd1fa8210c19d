#pragma once

// Serialised fields: how each member type is read from content and copied on instantiation.
//
//   CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::PlayerController,
//       CROWDBUS_FIELD(Korvane::Runner::PlayerController, m_PlayerSpeed),
//       engine::MakeField<PlayerController>("speed", &PlayerController::m_Speed));
//
// beside the class, and one line in its folder's RegisterTypes (src/runner/RegisterTypes.cpp):
//
//   engine::RegisterType<Korvane::Runner::PlayerController>(registry);
//
// Supported member types: bool, integers, float, double, std::string, Vector2/3/4, Quaternion
// (euler degrees [x,y,z] or [x,y,z,w]), Color ("#RRGGBB[AA]" or [r,g,b,a]), registered enums
// (name or number), Ref<T> ("@path/in/template", "res:Resource/Path", "asset:Asset/Path"),
// std::vector of any of these, and structs that declare `static const FieldList& SerializedFields()`.

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/TypeName.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace engine {

// Names of an enum's values in content. Specialise with CROWDBUS_ENUM.
template <typename E>
struct EnumNames {
    static constexpr bool kDefined = false;
};

// Where a value is being read from; used for error messages and to resolve references.
class LoadContext {
public:
    LoadContext(std::string file, GameObject* templateRoot) : m_File(std::move(file)), m_Root(templateRoot) {}

    const std::string& File() const { return m_File; }
    const std::string& Where() const { return m_Pointer; }
    [[noreturn]] void Fail(const std::string& what) const { throw ContentError(m_File, m_Pointer, what); }

    // Scoped descent into a key or index, for the JSON pointer in error messages.
    class Scope {
    public:
        Scope(LoadContext& ctx, const std::string& key) : m_Ctx(ctx), m_Size(ctx.m_Pointer.size()) {
            ctx.m_Pointer += "/" + key;
        }
        ~Scope() { m_Ctx.m_Pointer.resize(m_Size); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& m_Ctx;
        std::size_t m_Size;
    };

    // "@a/b" inside the template being read; "res:Path" a template root; "asset:Path" an asset.
    Object* ResolveObject(const std::string& text, bool wantComponent,
                          const std::function<Object*(GameObject&)>& pick);
    void SetRoot(GameObject* root) { m_Root = root; }
    // In a scene file "@Root/Child" starts at a root object of the scene.
    void SetSceneRoots(World::SceneData* scene) { m_SceneRoots = scene; }
    void SetPointer(std::string pointer) { m_Pointer = std::move(pointer); }
    // While set, a reference to content that failed to load (and was reported) reads as none.
    bool BrokenAsNone() const { return m_BrokenAsNone; }
    void SetBrokenAsNone(bool on) { m_BrokenAsNone = on; }

private:
    std::string m_File;
    std::string m_Pointer;
    GameObject* m_Root;
    World::SceneData* m_SceneRoots = nullptr;
    bool m_BrokenAsNone = false;
};

// Maps objects of the original tree to their copies while instantiating.
class CloneContext {
public:
    void Map(const Object* original, Object* copy) { m_Map[original] = copy; }
    Object* Lookup(const Object* original) const {
        auto it = m_Map.find(original);
        return it == m_Map.end() ? nullptr : it->second;
    }

private:
    std::map<const Object*, Object*> m_Map;
};

template <typename T, typename = void>
struct HasSerializedFields : std::false_type {};
template <typename T>
struct HasSerializedFields<T, std::void_t<decltype(T::SerializedFields())>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsTypeTemplate : std::false_type {};
template <template <typename...> class Template, typename... Args>
struct IsTypeTemplate<Template<Args...>> : std::true_type {};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};

void ReadStruct(void* owner, const FieldList& fields, const nlohmann::json& value, LoadContext& ctx,
                const std::string& typeName);
Object* PickComponent(GameObject& object, const std::type_info& type,
                      const std::function<bool(Object*)>& test);

inline bool AllNumbers(const nlohmann::json& array) {
    for (const auto& e : array)
        if (!e.is_number()) return false;
    return true;
}

// A JSON number as a float or double; one the type cannot hold (1e39 as a float) is an error, not
// an infinity that later loops or divides.
template <typename R>
R ReadReal(const nlohmann::json& v, const LoadContext& ctx) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<R>::max()))
        ctx.Fail("number " + NumberText(d) + " out of range");
    return static_cast<R>(d);
}

template <typename M>
struct FieldTraits {
    static void Read(M& out, const nlohmann::json& v, LoadContext& ctx) {
        if constexpr (std::is_same_v<M, bool>) {
            if (!v.is_boolean()) ctx.Fail("expected true or false");
            out = v.get<bool>();
        } else if constexpr (std::is_integral_v<M>) {
            if (!v.is_number()) ctx.Fail("expected a number");
            // Content is outside input: a number the member cannot hold is an error, not a wrap.
            if (v.is_number_unsigned()) {
                if (!std::in_range<M>(v.get<std::uint64_t>())) ctx.Fail("number out of range");
                out = static_cast<M>(v.get<std::uint64_t>());
            } else if (v.is_number_integer()) {
                if (!std::in_range<M>(v.get<std::int64_t>())) ctx.Fail("number out of range");
                out = static_cast<M>(v.get<std::int64_t>());
            } else {
                // Counts from floats round half to even, like the rest of the game.
                const double rounded = std::nearbyint(v.get<double>());
                if (!(rounded >= static_cast<double>(std::numeric_limits<M>::min()) &&
                      rounded < static_cast<double>(std::numeric_limits<M>::max()) + 1.0))
                    ctx.Fail("number out of range");
                out = static_cast<M>(rounded);
            }
        } else if constexpr (std::is_floating_point_v<M>) {
            if (!v.is_number()) ctx.Fail("expected a number");
            out = ReadReal<M>(v, ctx);
        } else if constexpr (std::is_same_v<M, std::string>) {
            if (!v.is_string()) ctx.Fail("expected a string");
            out = v.get<std::string>();
        } else if constexpr (std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                             std::is_same_v<M, Vector4>) {
            constexpr int n = M::length();
            if (!v.is_array() || static_cast<int>(v.size()) != n)
                ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
            for (int i = 0; i < n; ++i) {
                if (!v[i].is_number()) ctx.Fail("expected an array of numbers");
                LoadContext::Scope scope(ctx, std::to_string(i));
                out[i] = ReadReal<float>(v[i], ctx);
            }
        } else if constexpr (std::is_same_v<M, Quaternion>) {
            if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
                out = Quat::Euler(ReadReal<float>(v[0], ctx), ReadReal<float>(v[1], ctx),
                                  ReadReal<float>(v[2], ctx));
            } else if (v.is_array() && v.size() == 4 && AllNumbers(v)) {
                out = Quaternion(ReadReal<float>(v[3], ctx), ReadReal<float>(v[0], ctx),
                                 ReadReal<float>(v[1], ctx), ReadReal<float>(v[2], ctx));
            } else {
                ctx.Fail("expected euler angles [x, y, z] or a quaternion [x, y, z, w]");
            }
        } else if constexpr (std::is_same_v<M, Color>) {
            if (v.is_string()) {
                bool ok = true;
                out = Color::FromHex(v.get<std::string>(), Color{}, &ok);
                if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            } else if (v.is_array() && (v.size() == 3 || v.size() == 4) && AllNumbers(v)) {
                out = Color{ReadReal<float>(v[0], ctx), ReadReal<float>(v[1], ctx),
                            ReadReal<float>(v[2], ctx), v.size() == 4 ? ReadReal<float>(v[3], ctx) : 1.0f};
            } else {
                ctx.Fail("expected a colour");
            }
        } else if constexpr (std::is_enum_v<M>) {
            static_assert(EnumNames<M>::kDefined, "register the enum's names with CROWDBUS_ENUM");
            if (v.is_number_integer()) {
                out = static_cast<M>(v.get<int>());
                return;
            }
            if (!v.is_string()) ctx.Fail("expected a name or a number");
            const std::string name = v.get<std::string>();
            for (const auto& [text, value] : EnumNames<M>::Values()) {
                if (name == text) {
                    out = value;
                    return;
                }
            }
            ctx.Fail("unknown value \"" + name + "\"");
        } else if constexpr (IsRef<M>::value) {
            using T = std::remove_pointer_t<decltype(std::declval<M>().Get())>;
            if (v.is_null()) {
                out = nullptr;
                return;
            }
            if (!v.is_string())
                ctx.Fail("expected a reference string (\"@path\", \"res:Path\" or \"asset:Path\")");
            Object* target = nullptr;
            if constexpr (std::is_base_of_v<Component, T>) {
                target = ctx.ResolveObject(v.get<std::string>(), true, [](GameObject& o) -> Object* {
                    return PickComponent(o, typeid(T),
                                         [](Object* c) { return dynamic_cast<T*>(c) != nullptr; });
                });
            } else {
                target = ctx.ResolveObject(v.get<std::string>(), false, nullptr);
            }
            T* typed = dynamic_cast<T*>(target);
            if (target != nullptr && typed == nullptr)
                ctx.Fail("reference \"" + v.get<std::string>() + "\" is of another type");
            out = typed;
        } else if constexpr (IsVector<M>::value) {
            if (!v.is_array()) ctx.Fail("expected an array");
            out.clear();
            out.resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                LoadContext::Scope scope(ctx, std::to_string(i));
                if constexpr (std::is_same_v<M, std::vector<bool>>) {
                    bool b = false;
                    FieldTraits<bool>::Read(b, v[i], ctx);
                    out[i] = b;
                } else {
                    FieldTraits<typename M::value_type>::Read(out[i], v[i], ctx);
                }
            }
        } else if constexpr (HasSerializedFields<M>::value) {
            ReadStruct(&out, M::SerializedFields(), v, ctx, typeid(M).name());
        } else {
            static_assert(sizeof(M) == 0, "this member type cannot be serialised");
        }
    }

    static void Copy(M& dst, const M& src, CloneContext& ctx) {
        if constexpr (IsRef<M>::value) {
            using T = std::remove_pointer_t<decltype(std::declval<M>().Get())>;
            T* target = src.Get();
            Object* mapped = target != nullptr ? ctx.Lookup(target) : nullptr;
            dst = mapped != nullptr ? static_cast<T*>(mapped) : target;
        } else if constexpr (IsVector<M>::value && !std::is_same_v<M, std::vector<bool>>) {
            dst.resize(src.size());
            for (std::size_t i = 0; i < src.size(); ++i)
                FieldTraits<typename M::value_type>::Copy(dst[i], src[i], ctx);
        } else if constexpr (HasSerializedFields<M>::value) {
            for (const auto& f : M::SerializedFields()) f->Copy(&dst, &src, ctx);
        } else {
            dst = src;
        }
    }

    static nlohmann::json Describe(const M& v) {
        if constexpr (std::is_arithmetic_v<M> || std::is_same_v<M, std::string>) {
            return v;
        } else if constexpr (std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                             std::is_same_v<M, Vector4>) {
            nlohmann::json a = nlohmann::json::array();
            for (int i = 0; i < M::length(); ++i) a.push_back(v[i]);
            return a;
        } else if constexpr (std::is_same_v<M, Quaternion>) {
            const Vector3 e = Quat::EulerAngles(v);
            return nlohmann::json::array({e.x, e.y, e.z});
        } else if constexpr (std::is_same_v<M, Color>) {
            return nlohmann::json::array({v.r, v.g, v.b, v.a});
        } else if constexpr (std::is_enum_v<M>) {
            for (const auto& [text, value] : EnumNames<M>::Values())
                if (value == v) return text;
            return static_cast<int>(v);
        } else if constexpr (IsRef<M>::value) {
            auto* t = v.Get();
            return t != nullptr ? nlohmann::json(t->Name()) : nlohmann::json(nullptr);
        } else if constexpr (IsVector<M>::value) {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& e : v) a.push_back(FieldTraits<typename M::value_type>::Describe(e));
            return a;
        } else if constexpr (HasSerializedFields<M>::value) {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& f : M::SerializedFields()) o[f->Name()] = f->Describe(&v);
            return o;
        } else {
            return nullptr;
        }
    }
};

template <typename Owner, typename M>
class Field final : public FieldBase {
public:
    Field(std::string name, M Owner::*member) : FieldBase(std::move(name)), m_Member(member) {}
    void Read(void* owner, const nlohmann::json& value, LoadContext& ctx) const override {
        CheckLimits(value, ctx);
        struct Restore {
            LoadContext& ctx;
            bool outer;
            ~Restore() { ctx.SetBrokenAsNone(outer); }
        } restore{ctx, ctx.BrokenAsNone()};
        ctx.SetBrokenAsNone(restore.outer || SkipsBroken());
        FieldTraits<M>::Read(static_cast<Owner*>(owner)->*m_Member, value, ctx);
    }
    void Copy(void* dst, const void* src, CloneContext& ctx) const override {
        FieldTraits<M>::Copy(static_cast<Owner*>(dst)->*m_Member, static_cast<const Owner*>(src)->*m_Member,
                             ctx);
    }
    nlohmann::json Describe(const void* owner) const override {
        return FieldTraits<M>::Describe(static_cast<const Owner*>(owner)->*m_Member);
    }
    void* Address(void* owner) const override { return &(static_cast<Owner*>(owner)->*m_Member); }
    std::type_index ValueType() const override { return typeid(M); }
    std::string ValueTypeName() const override {
        if constexpr (std::is_same_v<M, std::string>) return "std::string";
        return std::string(QualifiedTypeName<M>());
    }
    bool ValueIsTypeTemplate() const override { return IsTypeTemplate<M>::value; }
    bool BindObject(void* owner, GameObject& object) const override {
        if constexpr (IsRef<M>::value) {
            using T = std::remove_pointer_t<decltype(std::declval<M>().Get())>;
            M& slot = static_cast<Owner*>(owner)->*m_Member;
            if constexpr (std::is_same_v<T, GameObject>) {
                slot = &object;
                return true;
            } else if constexpr (std::is_base_of_v<Component, T>) {
                slot = object.GetComponent<T>();
                return true;
            }
        }
        return false;
    }

private:
    M Owner::*m_Member;
};

// Owner is the registering class; members of its bases convert implicitly.
template <typename Owner, typename M, typename Base>
std::shared_ptr<FieldBase> MakeField(std::string name, M Base::*member) {
    static_assert(std::is_base_of_v<Base, Owner>, "the member must belong to the type or one of its bases");
    M Owner::*own = member;
    return std::make_shared<Field<Owner, M>>(std::move(name), own);
}

// Limits in a field table: InRange(CROWDBUS_FIELD(T, m), NumberRange::AboveUpTo(0, 10000)).
inline std::shared_ptr<const FieldBase> InRange(std::shared_ptr<FieldBase> field, const NumberRange& range) {
    field->SetRange(range);
    return field;
}
// A placed object whose template has errors is left out, not the whole list it stands in.
inline std::shared_ptr<const FieldBase> SkipBroken(std::shared_ptr<FieldBase> field) {
    field->SetSkipsBroken(true);
    return field;
}
inline std::shared_ptr<const FieldBase> AtMost(std::shared_ptr<FieldBase> field, std::size_t count) {
    field->SetMaxCount(count);
    return field;
}

template <typename T>
void RegisterTypeInfo(TypeRegistry& registry, const char* name, TypeInfo::Kind kind, FieldList fields) {
    // A second fill (start-up run twice, a test that registers a type the game names too) is harmless.
    if (registry.Bound(std::type_index(typeid(T))) != nullptr) return;
    auto info = std::make_unique<TypeInfo>(
        name, kind, [] { return std::unique_ptr<Object>(new T()); },
        [](Object* o) -> void* { return static_cast<T*>(o); }, std::move(fields));
    // Bound only once stored: a refused duplicate is freed right here.
    if (const TypeInfo* stored = registry.Add(std::move(info)))
        registry.Bind(std::type_index(typeid(T)), stored);
}

template <typename T>
void RegisterComponentType(TypeRegistry& registry, const char* name, FieldList fields) {
    RegisterTypeInfo<T>(registry, name, TypeInfo::Kind::Component, std::move(fields));
}
template <typename T>
void RegisterComponentType(const char* name, FieldList fields) {
    RegisterComponentType<T>(TypeRegistry::Instance(), name, std::move(fields));
}
template <typename T>
void RegisterAssetType(TypeRegistry& registry, const char* name, FieldList fields) {
    RegisterTypeInfo<T>(registry, name, TypeInfo::Kind::Asset, std::move(fields));
}

// The registration of one type, written beside the class by CROWDBUS_REGISTER_COMPONENT or
// CROWDBUS_REGISTER_ASSET (which define Add for that type). Nothing runs before main: the type's
// folder names it in its RegisterTypes, as RegisterType<T>(registry).
template <typename T>
struct TypeRegistration {
    static void Add(TypeRegistry& registry);
};

template <typename T>
void RegisterType(TypeRegistry& registry) {
    TypeRegistration<T>::Add(registry);
}

}  // namespace engine

#define CROWDBUS_CONCAT_INNER(a, b) a##b
#define CROWDBUS_CONCAT(a, b) CROWDBUS_CONCAT_INNER(a, b)

// Registers a component type under its name as written here (the name content uses), with its
// serialised fields. Written at global scope of the class's source file, once per type; it only
// defines engine::TypeRegistration<Type>::Add, so the type is known once its folder's
// RegisterTypes names it (engine::RegisterType<Type>(registry)), and a type no list names is
// unknown to content, loudly, rather than present only when the linker happened to keep its file.
#define CROWDBUS_REGISTER_COMPONENT(Type, ...)                                                    \
    template <>                                                                                   \
    void engine::TypeRegistration<Type>::Add(::engine::TypeRegistry& registry) {                  \
        ::engine::RegisterComponentType<Type>(registry, #Type, ::engine::FieldList{__VA_ARGS__}); \
    }

#define CROWDBUS_REGISTER_ASSET(Type, ...)                                                    \
    template <>                                                                               \
    void engine::TypeRegistration<Type>::Add(::engine::TypeRegistry& registry) {              \
        ::engine::RegisterAssetType<Type>(registry, #Type, ::engine::FieldList{__VA_ARGS__}); \
    }

// A field named after its member.
#define CROWDBUS_FIELD(Type, member) ::engine::MakeField<Type>(#member, &Type::member)

// Names an enum's values for content: CROWDBUS_ENUM(Side, {"None", Side::None}, {"Left", Side::Left})
#define CROWDBUS_ENUM(Type, ...)                                                        \
    template <>                                                                         \
    struct engine::EnumNames<Type> {                                                    \
        static constexpr bool kDefined = true;                                          \
        static const std::vector<std::pair<std::string, Type>>& Values() {              \
            static const std::vector<std::pair<std::string, Type>> values{__VA_ARGS__}; \
            return values;                                                              \
        }                                                                               \
    };
