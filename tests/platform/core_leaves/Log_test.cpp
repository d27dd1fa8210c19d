/*
 * Checks how the log folds repeated warnings and errors in its file, when the owed counts are
 * written, and what reaches the console. The file tests share a fixture that points the global log
 * at a temporary file and at a clock they advance by hand, then compare the whole file with the
 * expected lines. Log state is process-wide, so the fixture puts it back after each test. The
 * console test stands apart, because the fixture turns the console off, and swaps the process's
 * output descriptors instead.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"

namespace engine {
namespace {

using leaves_test::ReadWholeFile;

// The log file's lines, in order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // With no newline left, end is npos and substr stops at the end of the text, so an
        // unfinished last line is kept. A final newline adds no empty line: "a\nb\n" gives "a" and
        // "b".
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A log file of its own, a clock the test moves, and a quiet console.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // The clock reads this fixture's m_Now through the captured pointer, so it must be
        // replaced before the fixture is destroyed.
        Log::SetClock([this] { return m_Now; });
        ASSERT_TRUE(Log::OpenFile(File()));
    }
    void TearDown() override {
        // Closes the log file while m_Temp still exists.
        Log::OpenFile("");
        Log::SetClock({});
        Log::SetConsoleEnabled(true);
    }
    std::string File() const { return m_Temp.File("crowdbus.log"); }
    // Reads the file while the log may still have it open, so a line counts only if it has already
    // been flushed.
    std::vector<std::string> Written() const { return Lines(ReadWholeFile(File())); }

    leaves_test::TempDir m_Temp;
    double m_Now = 1000.0;
};

TEST_F(LogTest, ARepeatedErrorIsWrittenOnceThenCountedBeforeTheNextNewLine) {
    LogCapture capture;
    // The clock stands still, so no interval passes: the first call is written and the other 1,234
    // are only counted until a different message arrives.
    for (int i = 0; i < 1235; ++i) Log::Error("Gate: no such type \"Wider\"");
    EXPECT_EQ(Written(), (std::vector<std::string>{"[error] Gate: no such type \"Wider\""}));
    Log::Warning("Station: no side");
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "[error] Gate: no such type \"Wider\"",
                             "[error] Gate: no such type \"Wider\" (repeated 1,234 times)",
                             "[warn] Station: no side",
                         }));
    // Whoever captures the log still hears every call.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1235u);
}

TEST_F(LogTest, MessagesTakingTurnsAreEachCountedAndTheCountsWrittenAtClose) {
    for (int i = 0; i < 500; ++i) {
        Log::Error("Trap: no passengers");
        Log::Warning("Camera: no target");
    }
    EXPECT_EQ(Written().size(), 2u);
    // Closing writes what is still owed: 500 calls less the one already written is 499 for each
    // message, in the order they first appeared.
    Log::OpenFile("");
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "[error] Trap: no passengers",
                             "[warn] Camera: no target",
                             "[error] Trap: no passengers (repeated 499 times)",
                             "[warn] Camera: no target (repeated 499 times)",
                         }));
}

TEST_F(LogTest, AnEndlessRepeatStillShowsOncePerIntervalWithItsCount) {
    struct Step {
        double advance;
        int repeats;
        std::size_t linesAfter;
        const char* last;
    };
    // The first line at once; then, per 10 s, one line owing every repeat since the last.
    const Step steps[] = {
        {0.0, 1, 1, "[error] Level: bad tile"},
        {9.0, 50, 1, "[error] Level: bad tile"},
        {1.0, 1, 2, "[error] Level: bad tile (repeated 51 times)"},
        {5.0, 1, 2, "[error] Level: bad tile (repeated 51 times)"},
        {60.0, 1, 3, "[error] Level: bad tile (repeated 2 times)"},
        {20.0, 1, 4, "[error] Level: bad tile (repeated 1 time)"},
    };
    for (const Step& step : steps) {
        m_Now += step.advance;
        for (int i = 0; i < step.repeats; ++i) Log::Error("Level: bad tile");
        const std::vector<std::string> lines = Written();
        ASSERT_EQ(lines.size(), step.linesAfter) << "after " << m_Now;
        EXPECT_EQ(lines.back(), step.last);
    }
}

TEST_F(LogTest, InfoLinesAndDifferentLevelsAreNeverFolded) {
    for (int i = 0; i < 3; ++i) Log::Info("Level 2 loaded");
    // The same text at two levels makes two separate messages, so neither counts as a repeat of
    // the other.
    Log::Warning("Same text");
    Log::Error("Same text");
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "[info] Level 2 loaded",
                             "[info] Level 2 loaded",
                             "[info] Level 2 loaded",
                             "[warn] Same text",
                             "[error] Same text",
                         }));
}

TEST_F(LogTest, ANewFileSeesEachMessageAfresh) {
    Log::Error("Pool: empty");
    Log::Error("Pool: empty");
    const std::string second = m_Temp.File("second.log");
    // Switching files writes the owed count to the first file and forgets the message, so the next
    // call is written in full to the second.
    ASSERT_TRUE(Log::OpenFile(second));
    Log::Error("Pool: empty");
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"[error] Pool: empty", "[error] Pool: empty (repeated 1 time)"}));
    EXPECT_EQ(Lines(ReadWholeFile(second)), (std::vector<std::string>{"[error] Pool: empty"}));
}

TEST_F(LogTest, MoreMessagesThanItRemembersAreAllWrittenAndStillBounded) {
    // Forty messages in turn: more than are remembered, so each is written every time.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 40; ++i) Log::Error("Tile " + std::to_string(i) + " is broken");
    // 3 rounds of 40 give 120 lines: each message has been forgotten by the time its turn comes
    // again.
    EXPECT_EQ(Written().size(), 120u);
    // A few in turn are folded.
    for (int round = 0; round < 100; ++round)
        for (int i = 0; i < 4; ++i) Log::Error("Tile " + std::to_string(i) + " is broken");
    // Tiles 0 to 3 are each written once more, 120 + 4, and their other 396 calls are only
    // counted, as the clock has not moved.
    EXPECT_EQ(Written().size(), 124u);
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsWarnedAbout) {
    LogCapture capture;
    const std::string path = m_Temp.File("no/such/folder/crowdbus.log");
    EXPECT_FALSE(Log::OpenFile(path));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot open the log file \"" + path + "\""));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No such file or directory"));
}

// Redirects the process's standard output and error into files while it lives.
class StandardStreams {
public:
    explicit StandardStreams(const leaves_test::TempDir& dir)
        : m_Out(dir.File("out")), m_Err(dir.File("err")) {
        // Flushes text buffered earlier, so that it goes to the real streams and not into the
        // files.
        std::fflush(nullptr);
        m_SavedOut = ::dup(1);
        m_SavedErr = ::dup(2);
        Redirect(m_Out, 1);
        Redirect(m_Err, 2);
    }
    ~StandardStreams() { Restore(); }
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    void Restore() {
        // A negative descriptor means the streams are already back, so the destructor may follow
        // an explicit call.
        if (m_SavedOut < 0) return;
        // Must come before the descriptors are switched back, or text still buffered would miss
        // the files.
        std::fflush(nullptr);
        ::dup2(m_SavedOut, 1);
        ::dup2(m_SavedErr, 2);
        ::close(m_SavedOut);
        ::close(m_SavedErr);
        m_SavedOut = m_SavedErr = -1;
    }
    std::string Out() const { return ReadWholeFile(m_Out); }
    std::string Err() const { return ReadWholeFile(m_Err); }

private:
    static void Redirect(const std::string& path, int fd) {
        FILE* file = std::fopen(path.c_str(), "w");
        // On failure this returns from Redirect alone and leaves fd as it was. The assertion needs
        // a function returning void, which a constructor is not.
        ASSERT_NE(file, nullptr);
        ::dup2(::fileno(file), fd);
        // fd keeps its own reference to the open file, so closing this stream does not end the
        // redirection.
        std::fclose(file);
    }
    std::string m_Out, m_Err;
    int m_SavedOut = -1, m_SavedErr = -1;
};

TEST(LogConsole, EveryLineGoesToStandardErrorAndNoneToStandardOutput) {
    leaves_test::TempDir dir;
    StandardStreams streams(dir);
    Log::Info("Running headless: no display");
    Log::Warning("<color=#FFEB04>No window</color>");
    Log::Error("Bad level");
    // Restored before the checks, so that the files are complete and any failure report reaches
    // the real output.
    streams.Restore();
    EXPECT_EQ(streams.Out(), "");
    // The colour tags around "No window" are gone from the console line.
    EXPECT_EQ(streams.Err(), "[info] Running headless: no display\n[warn] No window\n[error] Bad level\n");
}

}  // namespace
}  // namespace engine
