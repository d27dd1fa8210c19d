#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>

#include "framework/config/ClassInfo.h"

// An instance of a registered class whose static type the holder does not know (what a factory
// found by name returns). Owns the instance until Take() hands it over.
class ClassObject {
public:
    ClassObject() = default;
    ClassObject(const ClassInfo* type, void* object) : m_Type(type), m_Object(object) {}
    ~ClassObject() { Reset(); }
    ClassObject(ClassObject&& other) noexcept : m_Type(other.m_Type), m_Object(other.m_Object) {
        other.m_Object = nullptr;
    }
    ClassObject& operator=(ClassObject&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Type = other.m_Type;
            m_Object = other.m_Object;
            other.m_Object = nullptr;
        }
        return *this;
    }
    ClassObject(const ClassObject&) = delete;
    ClassObject& operator=(const ClassObject&) = delete;

    explicit operator bool() const { return m_Object != nullptr; }
    const ClassInfo* Type() const { return m_Type; }

    // The instance as a T when its class is T or derives publicly and unambiguously from T; else
    // null.
    template <typename T>
    T* As() const {
        using Plain = std::remove_cv_t<T>;
        if (m_Object == nullptr) return nullptr;
        if (m_Type->Id() == std::type_index(typeid(Plain))) return static_cast<T*>(m_Object);
        // Only the class knows its bases: it throws its own pointer and the handler's
        // derived-to-base conversion tells whether the class is a T.
        try {
            m_Type->RaiseInstance(m_Object);
        } catch (Plain* typed) {
            return typed;
        } catch (...) {
        }
        return nullptr;
    }

    // Hands the instance over as a T. Null (the instance stays here) when it is not a T, or when
    // deleting it through a T would skip its own destructor (a base without a virtual one).
    template <typename T>
    std::unique_ptr<T> Take() {
        T* typed = As<T>();
        if (typed == nullptr) return nullptr;
        const bool exact = m_Type->Id() == std::type_index(typeid(std::remove_cv_t<T>));
        if (!exact && !std::has_virtual_destructor_v<T>) return nullptr;
        m_Object = nullptr;
        return std::unique_ptr<T>(typed);
    }

private:
    void Reset() {
        if (m_Object != nullptr) m_Type->DestroyInstance(m_Object);
        m_Object = nullptr;
    }

    const ClassInfo* m_Type = nullptr;
    void* m_Object = nullptr;
};
