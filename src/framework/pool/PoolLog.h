#pragma once

#include <string_view>

namespace MOLVE::Manager {

// The pools' coloured log lines: red for misuse, yellow for missing resources and limits.
class PoolLog {
public:
    static void Red(std::string_view text);
    static void Yellow(std::string_view text);
    // A key already taken by a pool of another type.
    static void WrongType(std::string_view key, std::string_view type);
};

}  // namespace MOLVE::Manager
