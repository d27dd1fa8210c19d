#pragma once

#include <string_view>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/ui/TextRun.h"

namespace engine::ui {

// Splits label text into styled runs. Tags (names in any case):
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=#RGB> <color=name> ... </color>
//   <size=40> <size=40px> <size=150%> <size=+8> <size=-8> ... </size>
//   <b> ... </b>      <br> (a line break)      <sprite=N> or <sprite index=N> (inline sprite N)
// Colour names: aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, gray, lightblue,
// lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow.
// Anything else in angle brackets, or a tag with a value it cannot read, stays as literal text, so a
// mistyped tag shows up on screen instead of silently eating text. A closing tag with nothing open
// is dropped.
class RichText {
public:
    static void Parse(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out);
    // The whole text as one run, tags and all.
    static void Plain(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out);
    // A "#..." code or a colour name.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace engine::ui
