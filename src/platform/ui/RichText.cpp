#include "platform/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace engine::ui {

namespace {

// Longer than any real tag; a stray '<' far from a '>' is just text.
constexpr std::size_t kMaxTagLength = 64;

struct NamedColor {
    std::string_view name;
    Color color;
};

constexpr Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            1.0f};
}

constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", Rgb(0, 255, 255)},    {"black", Rgb(0, 0, 0)},           {"blue", Rgb(0, 0, 255)},
    {"brown", Rgb(165, 42, 42)},   {"cyan", Rgb(0, 255, 255)},        {"darkblue", Rgb(0, 0, 160)},
    {"fuchsia", Rgb(255, 0, 255)}, {"green", Rgb(0, 128, 0)},         {"grey", Rgb(128, 128, 128)},
    {"gray", Rgb(128, 128, 128)},  {"lightblue", Rgb(173, 216, 230)}, {"lime", Rgb(0, 255, 0)},
    {"magenta", Rgb(255, 0, 255)}, {"maroon", Rgb(128, 0, 0)},        {"navy", Rgb(0, 0, 128)},
    {"olive", Rgb(128, 128, 0)},   {"orange", Rgb(255, 165, 0)},      {"purple", Rgb(128, 0, 128)},
    {"red", Rgb(255, 0, 0)},       {"silver", Rgb(192, 192, 192)},    {"teal", Rgb(0, 128, 128)},
    {"white", Rgb(255, 255, 255)}, {"yellow", Rgb(255, 255, 0)},
}};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

bool ParseNumber(std::string_view s, float& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto result = std::from_chars(s.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

bool ParseIndex(std::string_view s, int& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto result = std::from_chars(s.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && out >= 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RGB" and "#RGBA": each digit doubled.
bool ParseShortHex(std::string_view s, Color& out) {
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0) return false;
        channels[i - 1] = static_cast<float>(d * 17) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// "40", "40px", "150%", "+8", "-8", relative to the size in effect.
bool ParseSize(std::string_view value, float current, float& out) {
    value = Unquote(value);
    if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
    if (value.empty()) return false;
    float number = 0.0f;
    if (value.back() == '%') {
        if (!ParseNumber(value.substr(0, value.size() - 1), number)) return false;
        out = current * number / 100.0f;
    } else if (value.front() == '+' || value.front() == '-') {
        if (!ParseNumber(value.substr(1), number)) return false;
        out = value.front() == '+' ? current + number : current - number;
    } else {
        if (!ParseNumber(value, number)) return false;
        out = number;
    }
    return out >= 0.0f;
}

class Parser {
public:
    Parser(float baseSize, bool baseBold, std::vector<TextRun>& out)
        : m_BaseSize(baseSize), m_BaseBold(baseBold), m_Out(out) {}

    void Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                const std::size_t close = text.find('>', i + 1);
                if (close != std::string_view::npos && close - i <= kMaxTagLength &&
                    Tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            m_Text.push_back(text[i]);
            ++i;
        }
        Flush();
    }

private:
    float Size() const { return m_Sizes.empty() ? m_BaseSize : m_Sizes.back(); }

    TextRun Styled() const {
        TextRun run;
        run.size = Size();
        run.bold = m_BaseBold || m_BoldDepth > 0;
        run.hasColor = !m_Colors.empty();
        if (run.hasColor) run.color = m_Colors.back();
        return run;
    }

    void Flush() {
        if (m_Text.empty()) return;
        TextRun run = Styled();
        run.text = std::move(m_Text);
        m_Text.clear();
        m_Out.push_back(std::move(run));
    }

    bool Tag(std::string_view raw) {
        const std::size_t eq = raw.find('=');
        // Names are exact (any case): "a < b > c" is text, not a bold tag.
        const std::string name = Lower(raw.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : raw.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;

        if (!hasValue) {
            if (name == "b") {
                Flush();
                ++m_BoldDepth;
                return true;
            }
            if (name == "/b") {
                Flush();
                if (m_BoldDepth > 0) --m_BoldDepth;
                return true;
            }
            if (name == "br") {
                m_Text.push_back('\n');
                return true;
            }
            if (name == "/color") {
                Flush();
                if (!m_Colors.empty()) m_Colors.pop_back();
                return true;
            }
            if (name == "/size") {
                Flush();
                if (!m_Sizes.empty()) m_Sizes.pop_back();
                return true;
            }
            return false;
        }
        if (name == "color") {
            Color color;
            if (!RichText::ParseColor(Unquote(value), color)) return false;
            Flush();
            m_Colors.push_back(color);
            return true;
        }
        if (name == "size") {
            float size = 0.0f;
            if (!ParseSize(value, Size(), size)) return false;
            Flush();
            m_Sizes.push_back(size);
            return true;
        }
        if (name == "sprite" || name == "sprite index") {
            int index = 0;
            if (!ParseIndex(Unquote(value), index)) return false;
            Flush();
            TextRun run = Styled();
            run.spriteIndex = index;
            m_Out.push_back(std::move(run));
            return true;
        }
        return false;
    }

    float m_BaseSize;
    bool m_BaseBold;
    std::vector<TextRun>& m_Out;
    std::string m_Text;
    std::vector<Color> m_Colors;
    std::vector<float> m_Sizes;
    int m_BoldDepth = 0;
};

}  // namespace

bool RichText::ParseColor(std::string_view value, Color& out) {
    value = Trim(value);
    if (value.empty()) return false;
    if (value.front() == '#') {
        if (value.size() == 4 || value.size() == 5) return ParseShortHex(value, out);
        bool ok = false;
        const Color parsed = Color::FromHex(value, Color{}, &ok);
        if (ok) out = parsed;
        return ok;
    }
    const std::string name = Lower(value);
    for (const NamedColor& c : kNamedColors) {
        if (c.name == name) {
            out = c.color;
            return true;
        }
    }
    return false;
}

void RichText::Parse(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out) {
    out.clear();
    Parser(baseSize, baseBold, out).Run(text);
}

void RichText::Plain(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out) {
    out.clear();
    if (text.empty()) return;
    TextRun run;
    run.text = std::string(text);
    run.size = baseSize;
    run.bold = baseBold;
    out.push_back(std::move(run));
}

}  // namespace engine::ui
