#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/config/CellValue.h"
#include "framework/config/ClassInfo.h"
#include "framework/config/ClassObject.h"
#include "framework/config/ClassRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeName.h"

// Instances of registered classes by name, and conversion of table values to field types.
class ReflectionHelp {
public:
    // An instance of the class registered under type's full name, made by its parameterless
    // constructor; null when type is null or not registered. Throws engine::InvalidOperation when
    // the class has no such constructor or is not a T.
    template <typename T>
    static std::unique_ptr<T> CreateInstance(const ClassInfo* type) {
        if (type == nullptr) return nullptr;
        const ClassInfo* found = ClassRegistry::Instance().FindByFullName(type->FullName());
        if (found == nullptr) return nullptr;
        ClassObject instance = found->CreateInstance();
        if (!instance)
            throw engine::InvalidOperation("No parameterless constructor defined for type '" +
                                           found->FullName() + "'.");
        if (instance.As<T>() == nullptr)
            throw engine::InvalidOperation(CastMessage(found->FullName(), TypeName<T>()));
        std::unique_ptr<T> typed = instance.Take<T>();
        if (typed == nullptr) {
            throw engine::InvalidOperation("'" + found->FullName() + "' cannot be owned as '" +
                                           TypeName<T>() + "', which has no virtual destructor.");
        }
        return typed;
    }

    // Converts value to M: std::optional<X> converts to X; other class templates fail. Text is
    // parsed as a number or a boolean, numbers convert between numeric types (to integers by
    // rounding half to even), anything converts to text. Throws engine::ArgumentError when the
    // value cannot be converted; an empty value never can.
    template <typename M>
    static M ConvertTo(const CellValue& value) {
        using Target = std::remove_cv_t<M>;
        if constexpr (IsOptional<Target>::value) {
            return Target(ConvertTo<typename Target::value_type>(value));
        } else if constexpr (std::is_same_v<Target, std::string>) {
            RequireValue(value, "std::string");
            return value.ToText();
        } else if constexpr (std::is_same_v<Target, bool>) {
            return ToBoolean(value);
        } else if constexpr (std::is_integral_v<Target> && std::is_signed_v<Target>) {
            return static_cast<Target>(ToSigned(value, std::numeric_limits<Target>::min(),
                                                std::numeric_limits<Target>::max(), TypeName<Target>()));
        } else if constexpr (std::is_integral_v<Target>) {
            return static_cast<Target>(
                ToUnsigned(value, std::numeric_limits<Target>::max(), TypeName<Target>()));
        } else if constexpr (std::is_floating_point_v<Target>) {
            return static_cast<Target>(ToDouble(value, TypeName<Target>()));
        } else {
            FailConversion<Target>(value);
        }
    }

    // Whether ConvertTo<M> can ever succeed.
    template <typename M>
    static constexpr bool Converts() {
        using Target = std::remove_cv_t<M>;
        if constexpr (IsOptional<Target>::value) return Converts<typename Target::value_type>();
        return std::is_same_v<Target, std::string> || std::is_arithmetic_v<Target>;
    }

    // The error of a conversion to a type no value converts to.
    template <typename M>
    [[noreturn]] static void FailConversion(const CellValue& value) {
        using Target = std::remove_cv_t<M>;
        FailConversion(value, TypeName<Target>(), IsClassTemplate<Target>::value);
    }

    // The same failure for a type known only by its name (a view of a registered field), and
    // whether it is a class template over types.
    [[noreturn]] static void FailConversion(const CellValue& value, const std::string& target,
                                            bool typeTemplate);

    template <typename T>
    static std::string TypeName() {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, std::string>) return "std::string";
        return std::string(engine::QualifiedTypeName<std::remove_cv_t<T>>());
    }

private:
    template <typename T>
    struct IsOptional : std::false_type {};
    template <typename T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    template <typename T>
    struct IsClassTemplate : std::false_type {};
    template <template <typename...> class Template, typename... Args>
    struct IsClassTemplate<Template<Args...>> : std::true_type {};

    static std::string CastMessage(const std::string& from, const std::string& to);
    static void RequireValue(const CellValue& value, const std::string& target);
    static bool ToBoolean(const CellValue& value);
    static std::int64_t ToSigned(const CellValue& value, std::int64_t min, std::int64_t max,
                                 const std::string& target);
    static std::uint64_t ToUnsigned(const CellValue& value, std::uint64_t max, const std::string& target);
    static double ToDouble(const CellValue& value, const std::string& target);
};
