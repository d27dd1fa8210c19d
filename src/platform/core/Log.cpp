#include "platform/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace engine {
namespace {

struct LogState {
    FILE* file = nullptr;
    bool console = true;
    LogLevel consoleLevel = LogLevel::Info;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState state;
    return state;
}

constexpr std::string_view kOpenTag = "<color=";
constexpr std::string_view kCloseTag = "</color>";

// Walks the text, calling onText for plain runs and onColor for each colour tag
// (with the colour text, or empty for a closing tag).
template <typename TextFn, typename ColorFn>
void WalkColorTags(std::string_view text, TextFn onText, ColorFn onColor) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find(kOpenTag, pos);
        const std::size_t close = text.find(kCloseTag, pos);
        const std::size_t next = std::min(open, close);
        if (next == std::string_view::npos) {
            onText(text.substr(pos));
            return;
        }
        onText(text.substr(pos, next - pos));
        if (next == close) {
            onColor(std::string_view{});
            pos = close + kCloseTag.size();
            continue;
        }
        const std::size_t end = text.find('>', open);
        if (end == std::string_view::npos) {
            onText(text.substr(open));
            return;
        }
        onColor(text.substr(open + kOpenTag.size(), end - open - kOpenTag.size()));
        pos = end + 1;
    }
}

bool ParseHexColor(std::string_view color, int& r, int& g, int& b) {
    if (color.size() < 7 || color[0] != '#') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hex(color[1 + i]);
        if (v[i] < 0) return false;
    }
    r = v[0] * 16 + v[1];
    g = v[2] * 16 + v[3];
    b = v[4] * 16 + v[5];
    return true;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warn] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    for (LogCapture* capture : s.captures) capture->m_Entries.push_back({level, std::string(text)});
    if (s.console && level >= s.consoleLevel) {
        FILE* out = level == LogLevel::Info ? stdout : stderr;
        const bool tty = isatty(fileno(out)) != 0;
        const std::string line = tty ? ToAnsi(text) : StripColor(text);
        std::fprintf(out, "%s%s\n", Prefix(level), line.c_str());
    }
    if (s.file != nullptr) {
        const std::string line = StripColor(text);
        std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
        std::fflush(s.file);
    }
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }
void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

std::string Log::StripColor(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    WalkColorTags(text, [&](std::string_view run) { out.append(run); }, [](std::string_view) {});
    return out;
}

std::string Log::ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    WalkColorTags(
        text, [&](std::string_view run) { out.append(run); },
        [&](std::string_view color) {
            int r = 0, g = 0, b = 0;
            if (!color.empty() && ParseHexColor(color, r, g, b)) {
                out += "\x1b[38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b) + "m";
            } else {
                out += "\x1b[0m";
            }
        });
    return out;
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& list = State().captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(m_Entries.begin(), m_Entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace engine
