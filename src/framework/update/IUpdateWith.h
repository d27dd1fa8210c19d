#pragma once

namespace MOLVE::Manager {

// Per-frame work that takes one to five arguments. The dispatcher holds none of these; they exist
// for code that drives such updates itself.
template <typename... Args>
class IUpdateWith;

template <typename T1>
class IUpdateWith<T1> {
public:
    virtual ~IUpdateWith() = default;
    virtual void GameUpdate(T1 value) = 0;
};

template <typename T1, typename T2>
class IUpdateWith<T1, T2> {
public:
    virtual ~IUpdateWith() = default;
    virtual void GameUpdate(T1 value1, T2 value2) = 0;
};

template <typename T1, typename T2, typename T3>
class IUpdateWith<T1, T2, T3> {
public:
    virtual ~IUpdateWith() = default;
    virtual void GameUpdate(T1 value1, T2 value2, T3 value3) = 0;
};

template <typename T1, typename T2, typename T3, typename T4>
class IUpdateWith<T1, T2, T3, T4> {
public:
    virtual ~IUpdateWith() = default;
    virtual void GameUpdate(T1 value1, T2 value2, T3 value3, T4 value4) = 0;
};

template <typename T1, typename T2, typename T3, typename T4, typename T5>
class IUpdateWith<T1, T2, T3, T4, T5> {
public:
    virtual ~IUpdateWith() = default;
    virtual void GameUpdate(T1 value1, T2 value2, T3 value3, T4 value4, T5 value5) = 0;
};

}  // namespace MOLVE::Manager
