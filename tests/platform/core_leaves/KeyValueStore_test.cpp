#include "platform/core/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "TempDir.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using leaves_test::ReadWholeFile;
using leaves_test::WriteWholeFile;

class KeyValueStoreTest : public ::testing::Test {
protected:
    std::string StorePath() const { return m_Temp.File("prefs.json"); }
    bool Exists(const std::string& path) const { return fs::exists(path); }

    leaves_test::TempDir m_Temp;
};

// Runs body in a forked child, which must end by killing itself; returns the signal that ended it.
template <typename Body>
int RunChildUntilKilled(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);  // A child that goes astray must not outlive the test.
        Log::SetConsoleEnabled(false);
        body();
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST_F(KeyValueStoreTest, TypedValuesWorkInMemoryWithoutAFile) {
    KeyValueStore store;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetInt("GuideIndexKey", 0), 0);
    EXPECT_EQ(store.GetInt("MusicEnable", 1), 1);
    EXPECT_EQ(store.GetString("Name", "none"), "none");

    store.SetInt("GuideIndexKey", 3);
    store.SetFloat("Volume", 0.25f);
    store.SetString("Name", "bus");
    EXPECT_EQ(store.GetInt("GuideIndexKey"), 3);
    EXPECT_EQ(store.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store.GetString("Name"), "bus");
    EXPECT_TRUE(store.HasKey("Name"));
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.FlushIfDirty());
}

TEST_F(KeyValueStoreTest, EachKeyHoldsOneTypedValue) {
    KeyValueStore store;
    store.SetInt("Money", 50);
    EXPECT_EQ(store.GetFloat("Money", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("Money", "x"), "x");

    store.SetString("Money", "fifty");
    EXPECT_EQ(store.GetInt("Money", 7), 7);
    EXPECT_EQ(store.GetString("Money"), "fifty");

    store.SetFloat("Money", 1.5f);
    EXPECT_EQ(store.GetString("Money", "gone"), "gone");
    EXPECT_EQ(store.GetFloat("Money"), 1.5f);

    store.DeleteKey("Money");
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_EQ(store.GetFloat("Money", 2.0f), 2.0f);

    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
}

TEST_F(KeyValueStoreTest, ValuesSurviveARestart) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        store.SetInt("Level", 12);
        store.SetInt("Money", -2147483647 - 1);
        store.SetFloat("Volume", 0.1f);
        store.SetString("AudioSettings", R"({"EnableMusic":true,"EnableSfx":true,"MasterVolume":0.25})");
        store.SetString("Unicode", "\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8 \"quoted\"\n");
        store.SetString("Empty", "");
        ASSERT_TRUE(store.Close());
    }
    KeyValueStore store;
    LogCapture log;
    ASSERT_TRUE(store.Open(StorePath()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(store.GetInt("Level"), 12);
    EXPECT_EQ(store.GetInt("Money"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(store.GetString("AudioSettings"),
              R"({"EnableMusic":true,"EnableSfx":true,"MasterVolume":0.25})");
    EXPECT_EQ(store.GetString("Unicode"), "\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8 \"quoted\"\n");
    EXPECT_TRUE(store.HasKey("Empty"));
    // Types survive too: the integer does not come back as a float.
    EXPECT_EQ(store.GetFloat("Level", -1.0f), -1.0f);
    EXPECT_FALSE(store.IsDirty());
}

std::string FloatKey(std::size_t index) {
    std::string key = "f";
    key += std::to_string(index);
    return key;
}

TEST_F(KeyValueStoreTest, FloatsRoundTripBitForBit) {
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        -0.0f,
        0.0f,
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        FLT_MIN,
        FLT_MAX,
        std::numeric_limits<float>::lowest(),
        16777215.0f,
        123456.789f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        std::bit_cast<float>(0x7FC01234u),
        std::bit_cast<float>(0xFFC00001u),
    };
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        for (std::size_t i = 0; i < std::size(values); ++i) store.SetFloat(FloatKey(i), values[i]);
        ASSERT_TRUE(store.Close());
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const float back = store.GetFloat(FloatKey(i), 42.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i]))
            << "value " << i << " = " << values[i];
    }
}

TEST_F(KeyValueStoreTest, FlushWritesOnlyChangesAndLeavesNoTemporaryFile) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(Exists(StorePath()));

    store.SetInt("Level", 1);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(Exists(StorePath()));
    EXPECT_FALSE(Exists(StorePath() + ".tmp"));

    // Writing a value the key already holds is not a change.
    store.SetInt("Level", 1);
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("NotANumber", std::numeric_limits<float>::quiet_NaN());
    store.FlushIfDirty();
    store.SetFloat("NotANumber", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("Zero", 0.0f);
    store.FlushIfDirty();
    store.SetFloat("Zero", -0.0f);
    EXPECT_TRUE(store.IsDirty());

    store.DeleteKey("missing");
    store.FlushIfDirty();
    store.DeleteKey("missing");
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(KeyValueStoreTest, FileIsTaggedVersionedAndSortedForStableOutput) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    store.SetString("c", "three");
    store.SetFloat("a", 0.5f);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    const std::string first = ReadWholeFile(StorePath());

    const nlohmann::json root = nlohmann::json::parse(first);
    EXPECT_EQ(root.at("format"), "crowdbus-kvstore");
    EXPECT_EQ(root.at("version"), 1);
    EXPECT_EQ(root.at("values").at("b").at("type"), "int");
    EXPECT_EQ(root.at("values").at("a").at("type"), "float");
    EXPECT_EQ(root.at("values").at("c").at("type"), "string");
    EXPECT_LT(first.find("\"a\""), first.find("\"b\""));
    EXPECT_LT(first.find("\"b\""), first.find("\"c\""));

    ASSERT_TRUE(store.Close());
    KeyValueStore other;
    ASSERT_TRUE(other.Open(StorePath()));
    other.SetInt("b", 2);
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(ReadWholeFile(StorePath()), first);
}

TEST_F(KeyValueStoreTest, DamagedFileIsSetAsideWithOneErrorAndStoreStartsEmpty) {
    // Damage to the file as a whole; damaged entries are dropped one by one (below).
    struct Case {
        const char* content;
        const char* problem;
    };
    const Case cases[] = {
        {"", "bad JSON"},
        {"{\"format\": \"crowdbus-kvstore\", \"version\": 1, \"values\": {", "bad JSON"},
        {"\x89PNG\r\n\x1a\n", "bad JSON"},
        {"[1, 2, 3]", "not a JSON object"},
        {R"({"version": 1, "values": {}})", "no format tag"},
        {R"({"format": "other-store", "version": 1, "values": {}})", "format tag \"other-store\""},
        {R"({"format": "crowdbus-kvstore", "version": 7, "values": {}})", "unsupported version 7"},
        {R"({"format": "crowdbus-kvstore", "version": 1})", "no \"values\" object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        WriteWholeFile(StorePath(), c.content);
        KeyValueStore store;
        LogCapture log;
        EXPECT_FALSE(store.Open(StorePath()));
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        const std::string& line = log.Entries().front().text;
        EXPECT_NE(line.find(StorePath()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;

        EXPECT_FALSE(Exists(StorePath()));
        EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged"), c.content);
        EXPECT_FALSE(store.HasKey("Level"));
        EXPECT_FALSE(store.HasKey("V"));
        EXPECT_FALSE(store.HasKey("S"));
        EXPECT_FALSE(store.IsDirty());

        // The store is usable at once and its next write is a healthy file again.
        store.SetInt("Level", 4);
        ASSERT_TRUE(store.Close());
        KeyValueStore reopened;
        EXPECT_TRUE(reopened.Open(StorePath()));
        EXPECT_EQ(reopened.GetInt("Level"), 4);
        reopened.Close();
        fs::remove(StorePath());
        fs::remove(StorePath() + ".damaged");
    }
}

// Good entries beside the damaged one; each case's entry is named "Bad".
std::string StoreWithOneBadEntry(const std::string& badEntry) {
    return R"({"format": "crowdbus-kvstore", "version": 1, "values": {)"
           R"("Money": {"type": "int", "value": 120}, "Bad": )" +
           badEntry +
           R"(, "Name": {"type": "string", "value": "bus"}, "Volume": {"type": "float", "value": 0.5}}})";
}

TEST_F(KeyValueStoreTest, ADamagedEntryIsDroppedWithOneErrorAndTheOthersAreKept) {
    struct Case {
        const char* entry;
        const char* problem;
    };
    const Case cases[] = {
        {"3", "value \"Bad\" is not an object"},
        {R"({"type": "int", "value": 1.5})", "value \"Bad\" is not an integer"},
        {R"({"type": "int", "value": "7"})", "value \"Bad\" is not an integer"},
        {R"({"type": "int", "value": 4294967296})", "value \"Bad\" is out of the 32-bit range"},
        {R"({"type": "int", "value": -2147483649})", "value \"Bad\" is out of the 32-bit range"},
        {R"({"type": "int"})", "value \"Bad\" has no value"},
        {R"({"type": "float", "value": "loud"})", "value \"Bad\" is not a float"},
        {R"({"type": "float", "value": 1e300})", "value \"Bad\" is out of the float range"},
        {R"({"type": "string", "value": 5})", "value \"Bad\" is not a string"},
        {R"({"type": "bool", "value": true})", "value \"Bad\" has unknown type \"bool\""},
        {R"({"value": "x"})", "value \"Bad\" has no type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string content = StoreWithOneBadEntry(c.entry);
        WriteWholeFile(StorePath(), content);
        {
            KeyValueStore store;
            LogCapture log;
            EXPECT_FALSE(store.Open(StorePath()));
            ASSERT_EQ(log.Count(LogLevel::Error), 1u);
            const std::string& line = log.Entries().front().text;
            EXPECT_NE(line.find(StorePath()), std::string::npos) << line;
            EXPECT_NE(line.find(c.problem), std::string::npos) << line;
            EXPECT_NE(line.find("the other 3 entries are kept"), std::string::npos) << line;
            EXPECT_NE(line.find(StorePath() + ".damaged"), std::string::npos) << line;

            EXPECT_FALSE(store.HasKey("Bad"));
            EXPECT_EQ(store.GetInt("Money"), 120);
            EXPECT_EQ(store.GetString("Name"), "bus");
            EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
            // The copy is the file exactly as it was; the file itself is rewritten at the next flush.
            EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged"), content);
            EXPECT_TRUE(store.IsDirty());
            ASSERT_TRUE(store.FlushIfDirty());
        }
        KeyValueStore reopened;
        LogCapture log;
        EXPECT_TRUE(reopened.Open(StorePath()));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_FALSE(reopened.HasKey("Bad"));
        EXPECT_EQ(reopened.GetInt("Money"), 120);
        EXPECT_EQ(reopened.GetString("Name"), "bus");
        reopened.Close();
        fs::remove(StorePath());
        fs::remove(StorePath() + ".damaged");
    }
}

TEST_F(KeyValueStoreTest, SeveralDamagedEntriesMakeOneLineAndOneCopy) {
    const std::string content =
        R"({"format": "crowdbus-kvstore", "version": 1, "values": {"Level": {"type": "int", "value": "7"},)"
        R"( "Money": {"type": "int", "value": 55}, "Width": {"type": "int", "value": 2.5}}})";
    WriteWholeFile(StorePath(), content);
    KeyValueStore store;
    LogCapture log;
    EXPECT_FALSE(store.Open(StorePath()));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    const std::string& line = log.Entries().front().text;
    EXPECT_NE(line.find("2 damaged entries"), std::string::npos) << line;
    EXPECT_NE(line.find("value \"Level\" is not an integer"), std::string::npos) << line;
    EXPECT_NE(line.find("value \"Width\" is not an integer"), std::string::npos) << line;
    EXPECT_NE(line.find("the other 1 entry is kept"), std::string::npos) << line;
    EXPECT_EQ(store.GetInt("Money"), 55);
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_FALSE(store.HasKey("Width"));
    EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged"), content);
    EXPECT_FALSE(Exists(StorePath() + ".damaged.2"));
}

TEST_F(KeyValueStoreTest, UnreadableFileIsSetAsideToo) {
    fs::create_directory(StorePath());
    KeyValueStore store;
    LogCapture log;
    EXPECT_FALSE(store.Open(StorePath()));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file"));
    EXPECT_TRUE(fs::is_directory(StorePath() + ".damaged"));
    store.SetInt("Level", 2);
    EXPECT_TRUE(store.FlushIfDirty());
}

TEST_F(KeyValueStoreTest, NewerDamageNeverReplacesAnOlderDamagedCopy) {
    WriteWholeFile(StorePath() + ".damaged", "old damage");
    const std::string entryDamage = StoreWithOneBadEntry(R"({"type": "int", "value": "7"})");
    // Whole-file damage is moved aside, entry damage copied aside; both take the next free name.
    const std::pair<std::string, std::string> rounds[] = {
        {"new damage", StorePath() + ".damaged.2"},
        {entryDamage, StorePath() + ".damaged.3"},
        {"[\"third\"]", StorePath() + ".damaged.4"},
    };
    for (const auto& [content, copy] : rounds) {
        SCOPED_TRACE(copy);
        WriteWholeFile(StorePath(), content);
        KeyValueStore store;
        LogCapture log;
        EXPECT_FALSE(store.Open(StorePath()));
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, copy));
        EXPECT_EQ(ReadWholeFile(copy), content);
        store.Close();
    }
    EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged"), "old damage");
    EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged.2"), "new damage");
    EXPECT_EQ(ReadWholeFile(StorePath() + ".damaged.3"), entryDamage);
}

// Runs body in a forked child without root's right to read any file (root reads a mode-000 file
// regardless); the child's exit status says whether body held.
template <typename Body>
int RunUnprivileged(Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        Log::SetConsoleEnabled(false);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(97);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(KeyValueStoreTest, AFileThatMayNotBeReadIsLeftInPlaceAndTheRunKeepsToMemory) {
    const std::string path = StorePath();
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("Level", 31);
        ASSERT_TRUE(store.Close());
    }
    const std::string before = ReadWholeFile(path);
    // The folder stays writable to the child, so only the store's own choice keeps the file.
    fs::permissions(m_Temp.Path(), fs::perms::all);
    fs::permissions(path, fs::perms::none);
    const int status = RunUnprivileged([&] {
        KeyValueStore store;
        LogCapture log;
        const bool opened = store.Open(path);
        store.SetInt("Level", 2);
        const bool flushed = store.FlushIfDirty();
        const bool saved = store.Save();
        return !opened && !flushed && !saved && store.GetInt("Level") == 2 && store.IsDirty() &&
               log.Count(LogLevel::Error) == 1 && log.Contains(LogLevel::Error, "Permission denied") &&
               log.Contains(LogLevel::Error, "left where it is") && log.Contains(LogLevel::Error, path);
    });
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_FALSE(Exists(path + ".damaged"));
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST_F(KeyValueStoreTest, ReadingAKeyUnderAnotherTypeGivesTheDefaultAndOneRedErrorPerKey) {
    KeyValueStore store;
    store.SetFloat("Level", 7.0f);
    store.SetInt("Name", 3);
    store.SetString("Money", "lots");
    LogCapture log;
    EXPECT_EQ(store.GetInt("Level", 0), 0);
    EXPECT_EQ(store.GetInt("Level", 5), 5);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    const std::string& line = log.Entries().front().text;
    EXPECT_EQ(line.rfind("<color=#FF0000>", 0), 0u) << line;
    EXPECT_NE(line.find("\"Level\" holds a float and is read as an integer"), std::string::npos) << line;

    EXPECT_EQ(store.GetString("Name", "x"), "x");
    EXPECT_EQ(store.GetFloat("Money", 1.5f), 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Name\" holds an integer and is read as a string"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Money\" holds a string and is read as a float"));
    // Reading under the right type, or a missing key, is no error; nothing was rewritten.
    EXPECT_EQ(store.GetFloat("Level"), 7.0f);
    EXPECT_EQ(store.GetInt("Missing", 4), 4);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST_F(KeyValueStoreTest, StaleTemporaryFileIsIgnoredAndRemoved) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        store.SetInt("Level", 5);
    }
    WriteWholeFile(StorePath() + ".tmp", "{\"half\": ");
    KeyValueStore store;
    LogCapture log;
    EXPECT_TRUE(store.Open(StorePath()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(store.GetInt("Level"), 5);
    EXPECT_FALSE(Exists(StorePath() + ".tmp"));
}

TEST_F(KeyValueStoreTest, FailedWriteIsLoggedOnceStaysDirtyAndRetries) {
    const std::string blocker = m_Temp.File("blocker");
    WriteWholeFile(blocker, "a file where the directory should be");
    const std::string path = blocker + "/prefs.json";

    KeyValueStore store;
    {
        LogCapture log;
        EXPECT_FALSE(store.Open(path));
    }
    EXPECT_TRUE(store.IsOpen());

    LogCapture log;
    store.SetInt("Money", 300);
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_TRUE(store.IsDirty());
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Not a directory"));

    // The same failure every frame is not logged every frame.
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(store.GetInt("Money"), 300);

    fs::remove(blocker);
    fs::create_directory(blocker);
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "written again"));
    store.Close();

    KeyValueStore reopened;
    EXPECT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("Money"), 300);
}

TEST_F(KeyValueStoreTest, FailedSaveOfAnUnchangedStoreIsRetriedAtTheEndOfTheFrame) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.FlushIfDirty());
    fs::remove(StorePath());
    fs::create_directory(StorePath());
    fs::create_directory(StorePath() + "/occupied");  // rename cannot replace a non-empty directory
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    fs::remove_all(StorePath());
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_TRUE(Exists(StorePath()));
    EXPECT_FALSE(Exists(StorePath() + ".tmp"));
}

TEST_F(KeyValueStoreTest, OpeningAnotherFileFlushesTheFirst) {
    const std::string other = m_Temp.File("saves/other.json");
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    store.SetInt("Level", 9);
    ASSERT_TRUE(store.Open(other));
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_TRUE(fs::is_directory(m_Temp.File("saves")));

    KeyValueStore first;
    ASSERT_TRUE(first.Open(StorePath()));
    EXPECT_EQ(first.GetInt("Level"), 9);
}

TEST_F(KeyValueStoreTest, ChangeFlushedAtTheEndOfItsFrameSurvivesSigkill) {
    const std::string path = StorePath();
    const int signal = RunChildUntilKilled([&] {
        KeyValueStore store;
        store.Open(path);
        store.SetInt("Money", 777);
        store.SetFloat("Volume", 0.3f);
        store.FlushIfDirty();
        std::raise(SIGKILL);
    });
    ASSERT_EQ(signal, SIGKILL);

    KeyValueStore store;
    LogCapture log;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(store.GetInt("Money"), 777);
    EXPECT_EQ(store.GetFloat("Volume"), 0.3f);
}

TEST_F(KeyValueStoreTest, KillBeforeTheFlushLeavesThePreviousContentIntact) {
    const std::string path = StorePath();
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("Money", 100);
        store.SetString("Name", "before");
        ASSERT_TRUE(store.Close());
    }
    const std::string before = ReadWholeFile(path);
    const int signal = RunChildUntilKilled([&] {
        KeyValueStore store;
        store.Open(path);
        store.SetInt("Money", 200);
        store.SetString("Name", "after");
        store.DeleteAll();
        std::raise(SIGKILL);
    });
    ASSERT_EQ(signal, SIGKILL);

    EXPECT_EQ(ReadWholeFile(path), before);
    KeyValueStore store;
    LogCapture log;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(Exists(path + ".damaged"));
    EXPECT_EQ(store.GetInt("Money"), 100);
    EXPECT_EQ(store.GetString("Name"), "before");
}

TEST_F(KeyValueStoreTest, KillInTheMiddleOfWritingLeavesOldOrNewContent) {
    const std::string path = StorePath();
    // Each write stores a counter and a large value derived from it; a torn or mixed file would
    // show as damage or as a mismatch between the two.
    const auto payload = [](int counter) {
        return std::string(20000 + counter % 7, static_cast<char>('a' + counter % 26));
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            Log::SetConsoleEnabled(false);
            ::close(fds[0]);
            KeyValueStore store;
            store.Open(path);
            const int start = store.GetInt("Counter");
            for (int counter = start + 1;; ++counter) {
                store.SetInt("Counter", counter);
                store.SetString("Payload", payload(counter));
                store.FlushIfDirty();
                if (counter == start + 1) {
                    const char ready = 'r';
                    if (::write(fds[1], &ready, 1) != 1) ::_exit(98);
                }
            }
        }
        ::close(fds[1]);
        char ready = 0;
        ASSERT_EQ(::read(fds[0], &ready, 1), 1);
        ::close(fds[0]);
        ::usleep(static_cast<useconds_t>(round * 700));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        KeyValueStore store;
        LogCapture log;
        ASSERT_TRUE(store.Open(path));
        ASSERT_EQ(log.Count(LogLevel::Error), 0u);
        const int counter = store.GetInt("Counter");
        EXPECT_GE(counter, round + 1);
        EXPECT_EQ(store.GetString("Payload"), payload(counter));
    }
}

TEST_F(KeyValueStoreTest, FrameLoopReadsAndNumberWritesDoNotAllocate) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    store.SetInt("Money", 1);
    store.SetFloat("MasterVolume", 0.5f);
    store.SetString("AudioSettings", "a fairly long string value that does not fit inline");
    ASSERT_TRUE(store.FlushIfDirty());

    const std::size_t probeStart = leaves_test::AllocationCount();
    const auto probe = std::make_unique<std::string>(100, 'x');
    ASSERT_GT(leaves_test::AllocationCount(), probeStart) << "the allocation counter is not counting";

    std::int64_t sum = 0;
    const std::size_t before = leaves_test::AllocationCount();
    for (int frame = 0; frame < 100; ++frame) {
        store.SetInt("Money", frame);
        store.SetFloat("MasterVolume", static_cast<float>(frame) * 0.01f);
        sum += store.GetInt("Money") + store.GetInt("Missing", 2);
        sum += static_cast<std::int64_t>(store.GetFloat("MasterVolume"));
        sum += store.HasKey("AudioSettings") ? 1 : 0;
        store.SetString("AudioSettings", "a fairly long string value that does not fit inline");
    }
    const std::size_t after = leaves_test::AllocationCount();
    EXPECT_EQ(after - before, 0u);
    EXPECT_GT(sum, 0);
    EXPECT_TRUE(store.IsDirty());
}

// What the store wrote through the json library's tree before it rendered its own text; the file
// must stay the same byte for byte, or every player's stored file would change on its next write.
std::string LibraryText(const nlohmann::json& values) {
    const nlohmann::json root = {{"format", "crowdbus-kvstore"}, {"version", 1}, {"values", values}};
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

TEST_F(KeyValueStoreTest, WrittenTextIsTheJsonLibrarysOwnByteForByte) {
    using nlohmann::json;
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> set;
        json expected;
    };
    const std::vector<Case> cases = {
        {"empty", [](KeyValueStore&) {}, json::object()},
        {"ints",
         [](KeyValueStore& s) {
             s.SetInt("Money", 0);
             s.SetInt("Min", std::numeric_limits<std::int32_t>::min());
             s.SetInt("Max", std::numeric_limits<std::int32_t>::max());
         },
         {{"Money", {{"type", "int"}, {"value", 0}}},
          {"Min", {{"type", "int"}, {"value", std::numeric_limits<std::int32_t>::min()}}},
          {"Max", {{"type", "int"}, {"value", std::numeric_limits<std::int32_t>::max()}}}}},
        {"floats",
         [&](KeyValueStore& s) {
             s.SetFloat("a", 0.1f);
             s.SetFloat("b", -0.0f);
             s.SetFloat("c", 1e30f);
             s.SetFloat("d", tiny);
             s.SetFloat("e", 3.0f);
             s.SetFloat("f", FLT_MAX);
             s.SetFloat("g", 1e-5f);
             s.SetFloat("h", nan);
         },
         {{"a", {{"type", "float"}, {"value", static_cast<double>(0.1f)}}},
          {"b", {{"type", "float"}, {"value", -0.0}}},
          {"c", {{"type", "float"}, {"value", static_cast<double>(1e30f)}}},
          {"d", {{"type", "float"}, {"value", static_cast<double>(tiny)}}},
          {"e", {{"type", "float"}, {"value", 3.0}}},
          {"f", {{"type", "float"}, {"value", static_cast<double>(FLT_MAX)}}},
          {"g", {{"type", "float"}, {"value", static_cast<double>(1e-5f)}}},
          {"h", {{"type", "float"}, {"value", "0x7fc00000"}}}}},
        {"escaped text",
         [](KeyValueStore& s) {
             s.SetString("quote\"key", "a\"b\\c/d");
             s.SetString("controls", std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0'));
             s.SetString("utf8", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x9a\x8c");
             s.SetString("", "");
         },
         {{"quote\"key", {{"type", "string"}, {"value", "a\"b\\c/d"}}},
          {"controls",
           {{"type", "string"}, {"value", std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0')}}},
          {"utf8", {{"type", "string"}, {"value", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x9a\x8c"}}},
          {"", {{"type", "string"}, {"value", ""}}}}},
        {"text that is not UTF-8",
         [](KeyValueStore& s) {
             s.SetInt("Level", 4);
             s.SetString("Name", "bad \xff\xfe end");
         },
         {{"Level", {{"type", "int"}, {"value", 4}}},
          {"Name", {{"type", "string"}, {"value", "bad \xff\xfe end"}}}}},
    };
    Log::SetConsoleEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(StorePath());
        KeyValueStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        c.set(store);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadWholeFile(StorePath()), LibraryText(c.expected));
        ASSERT_TRUE(store.Close());
    }
    Log::SetConsoleEnabled(true);
}

TEST_F(KeyValueStoreTest, WritingAChangedNumberTakesNoHeapBlock) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    store.SetInt("Money", 1);
    store.SetInt("Level", 3);
    store.SetFloat("MasterVolume", 0.5f);
    store.SetString("AudioSettings", "a fairly long string value that does not fit inline");
    ASSERT_TRUE(store.FlushIfDirty());

    const std::size_t before = leaves_test::AllocationCount();
    for (int change = 0; change < 20; ++change) {
        // The text grows by a digit now and then; its storage was sized by the first write.
        store.SetInt("Money", 1000000 + change * 7);
        store.SetFloat("MasterVolume", 0.5f + static_cast<float>(change) * 0.01f);
        ASSERT_TRUE(store.FlushIfDirty());
    }
    const std::size_t after = leaves_test::AllocationCount();
    EXPECT_EQ(after - before, 0u);

    KeyValueStore reread;
    ASSERT_TRUE(reread.Open(StorePath()));
    EXPECT_EQ(reread.GetInt("Money"), 1000000 + 19 * 7);
    EXPECT_EQ(reread.GetFloat("MasterVolume"), 0.5f + 19.0f * 0.01f);
    EXPECT_EQ(reread.GetString("AudioSettings"), "a fairly long string value that does not fit inline");
}

TEST_F(KeyValueStoreTest, DeviceIsTheCurrentWorldsStore) {
    EXPECT_THROW(KeyValueStore::Device(), InvalidOperation);
    {
        // Without a store of the caller's, the world has its own, empty and gone with it.
        World world;
        KeyValueStore& device = KeyValueStore::Device();
        EXPECT_EQ(&device, &KeyValueStore::Device());
        EXPECT_EQ(&device, &world.Store());
        EXPECT_FALSE(device.IsOpen());
        device.SetInt("KeyValueStoreTest.Device", 5);
        EXPECT_EQ(KeyValueStore::Device().GetInt("KeyValueStoreTest.Device"), 5);
    }
    {
        World next;
        EXPECT_FALSE(KeyValueStore::Device().HasKey("KeyValueStoreTest.Device"));
    }
    // The application's store outlives the world and takes its last changes before it goes.
    KeyValueStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    {
        WorldConfig config;
        config.store = &store;
        World world(config);
        EXPECT_EQ(&KeyValueStore::Device(), &store);
        KeyValueStore::Device().SetInt("KeyValueStoreTest.Device", 7);
    }
    EXPECT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(store.GetInt("KeyValueStoreTest.Device"), 7);
    EXPECT_NE(ReadWholeFile(StorePath()).find("KeyValueStoreTest.Device"), std::string::npos);
    EXPECT_TRUE(store.Close());
}

}  // namespace
}  // namespace engine
