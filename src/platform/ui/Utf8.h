#pragma once

#include <cstddef>
#include <string_view>

namespace engine::ui {

// Reads the codepoint at `pos` in UTF-8 text and moves `pos` past it. A malformed or truncated
// sequence reads as U+FFFD and skips one byte, so any byte string decodes without running past the end.
char32_t NextCodepoint(std::string_view text, std::size_t& pos);

}  // namespace engine::ui
