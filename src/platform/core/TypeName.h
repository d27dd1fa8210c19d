#pragma once

#include <string>
#include <string_view>

namespace engine {

// The qualified name of a type as written in the source ("MOLVE::Manager::UpdateManager"),
// without run-time reflection.
template <typename T>
constexpr std::string_view QualifiedTypeName() {
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "T = ";
    constexpr std::size_t start = pretty.find(key) + key.size();
    constexpr std::size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

// The name without namespaces ("UpdateManager"); template arguments are kept.
template <typename T>
std::string ShortTypeName() {
    const std::string_view full = QualifiedTypeName<T>();
    const std::size_t angle = full.find('<');
    const std::string_view head = full.substr(0, angle);
    const std::size_t colons = head.rfind("::");
    return std::string(colons == std::string_view::npos ? full : full.substr(colons + 2));
}

}  // namespace engine
