#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// One log line as the caller built it: rich-text colour tags are kept here and only turned into
// ANSI colours (terminal) or stripped (file) on the way out.
struct LogEntry {
    LogLevel level;
    std::string text;
};

// The engine's log. Lines go to the console and, once a file is opened, to the log file.
// Tests read what was logged through a capture.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Opens (appending) the log file; an empty path closes it.
    static bool OpenFile(const std::string& path);
    static void SetConsoleEnabled(bool enabled);
    // Lines below this level are not printed to the console (they are still captured and filed).
    static void SetConsoleLevel(LogLevel level);

    // "<color=#FF0000>x</color>" -> "x"; other rich-text tags are kept.
    static std::string StripColor(std::string_view text);
    // Colour tags -> nearest ANSI 24-bit colour escape sequences.
    static std::string ToAnsi(std::string_view text);
};

// Records every line logged while it lives (nested captures each see all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_Entries; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { m_Entries.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> m_Entries;
};

}  // namespace engine
