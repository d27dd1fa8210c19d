/*
 * Checks saving objects to JSON files and reading them back, through small IJson types that supply
 * a path, a name for the log and the data. Save writes the data out, Read returns a new value, and
 * ReadOverWrite changes the object's own data in place. The tests compare exact file bytes and
 * captured log entries, and check that a failed operation leaves both the file and the settings as
 * they were.
 */
#include "framework/storage/JsonHelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StorageTest.h"
#include "platform/core/Log.h"

namespace {

using storage_test::ReadBytes;
using storage_test::StorageTest;
using storage_test::TestAudioSettings;
using storage_test::WriteBytes;

// The UTF-8 byte order mark, which Save puts in front of the JSON text.
constexpr const char* kBom = "\xEF\xBB\xBF";

// Data() gives access to the settings member itself, not to a detached copy: ReadOverWrite
// receives only this object, and its changes show up in settings. ToString() supplies the name
// seen in the save message.
class AudioFile : public IJson {
public:
    explicit AudioFile(std::string path) : m_Path(std::move(path)) {}
    std::string Path() const override { return m_Path; }
    JsonData Data() override { return JsonData(settings); }
    std::string ToString() const override { return "AudioFile"; }

    TestAudioSettings settings;

private:
    std::string m_Path;
};

// Returns an empty JsonData, to reach the path where Save has nothing to write.
class NoDataFile : public IJson {
public:
    explicit NoDataFile(std::string path) : m_Path(std::move(path)) {}
    std::string Path() const override { return m_Path; }
    JsonData Data() override { return {}; }
    std::string ToString() const override { return "NoDataFile"; }

private:
    std::string m_Path;
};

using JsonHelpTest = StorageTest;

TEST_F(JsonHelpTest, SaveCreatesTheFileWithAByteOrderMarkAndLogs) {
    AudioFile file(File("saves/audio.json"));
    // The values follow the order EnableMusic, EnableSfx, MasterVolume, the same order in which
    // the keys appear in the saved text.
    file.settings = {false, true, 0.5f};
    ASSERT_FALSE(std::filesystem::exists(file.Path()));

    engine::LogCapture capture;
    JsonHelp::Save(file);

    EXPECT_EQ(ReadBytes(file.Path()),
              std::string(kBom) + R"({"EnableMusic":false,"EnableSfx":true,"MasterVolume":0.5})");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#00FFFF>Json: AudioFile save</color>");
}

TEST_F(JsonHelpTest, SaveReplacesTheWholeContent) {
    AudioFile file(File("audio.json"));
    // Longer than the 60 bytes Save writes here (3 for the mark, 57 of JSON), so writing over the
    // start without cutting the rest would leave x characters behind.
    WriteBytes(file.Path(), std::string(500, 'x'));
    JsonHelp::Save(file);
    EXPECT_EQ(ReadBytes(file.Path()),
              std::string(kBom) + R"({"EnableMusic":true,"EnableSfx":true,"MasterVolume":0.25})");
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(file.Path() + ".tmp"));
}

TEST_F(JsonHelpTest, ReadAcceptsTextWithAndWithoutByteOrderMark) {
    for (const std::string& prefix : {std::string(kBom), std::string()}) {
        AudioFile file(File("audio.json"));
        // EnableSfx is left out on purpose. Read fills a new TestAudioSettings, so the missing
        // field keeps its default, true.
        WriteBytes(file.Path(), prefix + R"({"EnableMusic":false,"MasterVolume":0.75})");
        const std::optional<TestAudioSettings> read = JsonHelp::Read<TestAudioSettings>(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, (TestAudioSettings{false, true, 0.75f}));
    }
}

TEST_F(JsonHelpTest, SaveThenReadRoundTrips) {
    AudioFile file(File("audio.json"));
    // 0.3 has no exact binary form, unlike the 0.5 and 0.25 used above, so the text must keep
    // enough digits to give the same float again.
    file.settings = {false, false, 0.3f};
    JsonHelp::Save(file);
    // An empty optional never equals a value, so a failed read fails here too.
    EXPECT_EQ(JsonHelp::Read<TestAudioSettings>(file), file.settings);
}

TEST_F(JsonHelpTest, ReadOverWriteChangesOnlyTheFieldsInTheFile) {
    AudioFile file(File("audio.json"));
    // Each value differs from the defaults (true, true, 0.25), so a field reset to its default
    // would show. Only EnableSfx is in the file, so false, false, 0.9 becomes false, true, 0.9.
    file.settings = {false, false, 0.9f};
    WriteBytes(file.Path(), std::string(kBom) + R"({"EnableSfx":true})");
    JsonHelp::ReadOverWrite(file);
    EXPECT_EQ(file.settings, (TestAudioSettings{false, true, 0.9f}));
}

TEST_F(JsonHelpTest, AMissingFileIsLoggedInEachOperationsColour) {
    AudioFile file(File("absent.json"));
    file.settings = {false, false, 0.9f};
    engine::LogCapture capture;

    EXPECT_FALSE(JsonHelp::Read<TestAudioSettings>(file).has_value());
    JsonHelp::ReadOverWrite(file);

    // Entries come in call order: the first is from Read, the second from ReadOverWrite, and only
    // the colour tells the two messages apart.
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#00FFFF>Json " + file.Path() + " not found</color>");
    EXPECT_EQ(capture.Entries()[1].level, engine::LogLevel::Error);
    EXPECT_EQ(capture.Entries()[1].text, "<color=#FF00FF>Json " + file.Path() + " not found</color>");
    EXPECT_EQ(file.settings, (TestAudioSettings{false, false, 0.9f}));
    // A failed read must not create the file either.
    EXPECT_FALSE(std::filesystem::exists(file.Path()));
}

TEST_F(JsonHelpTest, BadJsonIsLoggedAndChangesNothing) {
    // The inputs fail in different ways, among them a literal cut short, a string where a number
    // belongs, an array where an object belongs, and a number beyond the range of a double.
    const std::string texts[] = {
        std::string(kBom) + R"({"EnableMusic":tru)",
        std::string(kBom) + R"({"EnableMusic":true,"MasterVolume":"loud"})",
        std::string(kBom) + "[1]",
        "",
        std::string(kBom) + R"({"EnableMusic":true,"MasterVolume":-1e400})",
    };
    for (const std::string& text : texts) {
        AudioFile file(File("audio.json"));
        WriteBytes(file.Path(), text);
        file.settings = {false, false, 0.9f};
        engine::LogCapture capture;

        EXPECT_FALSE(JsonHelp::Read<TestAudioSettings>(file).has_value());
        EXPECT_NO_THROW(JsonHelp::ReadOverWrite(file));

        // All or nothing: the valid EnableMusic before the bad volume is not applied either.
        EXPECT_EQ(file.settings, (TestAudioSettings{false, false, 0.9f})) << text;
        // One error from Read and one from ReadOverWrite.
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u) << text;
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Json: nothing was read from " + file.Path()))
            << text;
        // The damaged text stays byte for byte; reading does not replace it with current settings.
        EXPECT_EQ(ReadBytes(file.Path()), text);
    }
}

TEST_F(JsonHelpTest, SaveWithoutDataLeavesTheFileAlone) {
    NoDataFile file(File("keep.json"));
    // The old content must survive, so Save has to find out that there is no data before it
    // touches the file.
    WriteBytes(file.Path(), "precious");
    engine::LogCapture capture;
    JsonHelp::Save(file);
    EXPECT_EQ(ReadBytes(file.Path()), "precious");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Json: NoDataFile has no data"));
    EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "save"));
}

TEST_F(JsonHelpTest, AFailedSaveIsLoggedAndNotReportedAsSaved) {
    // A plain file where the folder should be.
    WriteBytes(Dir() / "blocked", "file");
    // The path needs "blocked" to be a folder, so the save cannot succeed whatever rights the test
    // runs with.
    AudioFile file((Dir() / "blocked" / "audio.json").string());
    engine::LogCapture capture;
    JsonHelp::Save(file);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Json: cannot save " + file.Path()));
    // The message for a completed save must not appear after a failure.
    EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "Json: AudioFile save"));
}

}  // namespace
