#include "platform/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// A warning or error seen lately, and how often it came again without being written.
struct RecentLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::int64_t unwritten = 0;
    double writtenAt = 0.0;
    std::uint64_t seenAt = 0;
};

// Enough for the few messages a content mistake repeats every frame, small enough to search.
constexpr std::size_t kRecentLines = 32;
// A message repeated without end still shows once per interval, with its count.
constexpr double kRepeatIntervalSeconds = 10.0;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct LogState {
    FILE* file = nullptr;
    bool console = true;
    LogLevel consoleLevel = LogLevel::Info;
    std::vector<LogCapture*> captures;
    std::array<RecentLine, kRecentLines> recent;
    std::size_t recentUsed = 0;
    std::uint64_t seenCounter = 0;
    std::function<double()> clock;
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
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warn] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

double Now(const LogState& s) {
    return s.clock ? s.clock() : SteadySeconds();
}

// 1234567 -> "1,234,567".
std::string WithThousands(std::int64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

void Emit(LogState& s, LogLevel level, std::string_view text) {
    if (s.console && level >= s.consoleLevel) {
        // Standard output belongs to the game's own results; every log line goes to standard error.
        const bool tty = isatty(fileno(stderr)) != 0;
        const std::string line = tty ? Log::ToAnsi(text) : Log::StripColor(text);
        std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
    }
    if (s.file != nullptr) {
        const std::string line = Log::StripColor(text);
        std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
        std::fflush(s.file);
    }
}

void EmitRepeats(LogState& s, RecentLine& line, double now) {
    if (line.unwritten == 0) return;
    const std::string count = WithThousands(line.unwritten);
    Emit(s, line.level, line.text + " (repeated " + count + (line.unwritten == 1 ? " time)" : " times)"));
    line.unwritten = 0;
    line.writtenAt = now;
}

// Writes every count still owed, oldest first, so they land before whatever comes next.
void EmitAllRepeats(LogState& s, double now) {
    std::array<RecentLine*, kRecentLines> owed{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.recentUsed; ++i)
        if (s.recent[i].unwritten > 0) owed[n++] = &s.recent[i];
    std::sort(owed.begin(), owed.begin() + static_cast<std::ptrdiff_t>(n),
              [](const RecentLine* a, const RecentLine* b) { return a->seenAt < b->seenAt; });
    for (std::size_t i = 0; i < n; ++i) EmitRepeats(s, *owed[i], now);
}

void Remember(LogState& s, LogLevel level, std::string_view text, double now) {
    RecentLine* slot = nullptr;
    if (s.recentUsed < kRecentLines) {
        slot = &s.recent[s.recentUsed++];
    } else {
        slot =
            &*std::min_element(s.recent.begin(), s.recent.end(),
                               [](const RecentLine& a, const RecentLine& b) { return a.seenAt < b.seenAt; });
    }
    slot->level = level;
    slot->text.assign(text);
    slot->unwritten = 0;
    slot->writtenAt = now;
    slot->seenAt = ++s.seenCounter;
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Captures see every call; only what is written is spared the repeats.
    for (LogCapture* capture : s.captures) capture->m_Entries.push_back({level, std::string(text)});
    if (level == LogLevel::Info) {
        Emit(s, level, text);
        return;
    }
    // A warning or error that comes again is counted, so a mistake repeated every frame cannot
    // fill the disk: its count is written at most once per interval, before the next new line and
    // when the log is closed.
    const double now = Now(s);
    for (std::size_t i = 0; i < s.recentUsed; ++i) {
        RecentLine& line = s.recent[i];
        if (line.level != level || line.text != text) continue;
        ++line.unwritten;
        line.seenAt = ++s.seenCounter;
        if (now - line.writtenAt >= kRepeatIntervalSeconds) EmitRepeats(s, line, now);
        return;
    }
    // Owed counts go first, so none is owed when Remember() forgets the oldest line.
    EmitAllRepeats(s, now);
    Emit(s, level, text);
    Remember(s, level, text, now);
}

void Log::Flush() {
    LogState& s = State();
    EmitAllRepeats(s, Now(s));
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    // The old file gets the counts it is owed; the new one sees each message afresh.
    Flush();
    s.recentUsed = 0;
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    if (s.file == nullptr) {
        const int error = errno;
        Warning("Log: cannot open the log file \"" + path + "\" (" + std::strerror(error) +
                "); the log goes to the console only");
        return false;
    }
    return true;
}

void Log::SetClock(std::function<double()> seconds) {
    State().clock = std::move(seconds);
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}
void Log::SetConsoleLevel(LogLevel level) {
    State().consoleLevel = level;
}

std::string Log::StripColor(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    WalkColorTags(
        text, [&](std::string_view run) { out.append(run); }, [](std::string_view) {});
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
                out += "\x1b[38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b) +
                       "m";
            } else {
                out += "\x1b[0m";
            }
        });
    return out;
}

LogCapture::LogCapture() {
    State().captures.push_back(this);
}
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
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                  [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace engine
