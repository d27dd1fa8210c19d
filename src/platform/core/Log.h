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

// The engine's log. Lines go to the console (standard error) and, once a file is opened, to the
// log file. A warning or error repeated soon after is written once and then counted:
// "<text> (repeated 1,234 times)" follows at most once per 10 s, before the next new line, and at
// Flush() or when the file is closed. Tests read every call, repeats included, through a capture.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Opens (appending) the log file; an empty path closes it. A file that cannot be opened is
    // warned about on the console and gives false.
    static bool OpenFile(const std::string& path);
    // Writes the repeat counts still owed.
    static void Flush();
    // The clock, in seconds, that spaces out repeat counts; empty restores the steady clock.
    static void SetClock(std::function<double()> seconds);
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
