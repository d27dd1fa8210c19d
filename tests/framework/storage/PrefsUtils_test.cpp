/*
 * Checks how a settings record travels through PrefsUtils: it becomes JSON text, is kept under a
 * string key in the device store, and is rebuilt on a read. The tests look at the stored text
 * through PrefsHelp and at the store's dirty flag, so both ends of the trip are pinned down. A
 * read that cannot use the stored value logs an error and falls back to the record's own defaults.
 * The StorageTest fixture gives each test its own store file, so the repeated key names do not
 * collide.
 */
#include "framework/storage/PrefsUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageTest.h"
#include "framework/storage/PrefsHelp.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"

namespace {

using Korvane::Core::PrefsUtils;
using storage_test::StorageTest;
using storage_test::TestAudioSettings;
using storage_test::TestProfile;

using PrefsUtilsTest = StorageTest;

TEST_F(PrefsUtilsTest, ReadOnAFreshStoreGivesDefaultsAndStoresNothing) {
    const TestAudioSettings settings = PrefsUtils::Read<TestAudioSettings>("AudioSettings");
    EXPECT_TRUE(settings.EnableMusic);
    EXPECT_TRUE(settings.EnableSfx);
    EXPECT_EQ(settings.MasterVolume, 0.25f);
    // The defaults are handed back without being saved, so the key stays absent and the store has
    // nothing to flush.
    EXPECT_FALSE(PrefsHelp::Exist("AudioSettings"));
    EXPECT_FALSE(engine::KeyValueStore::Device().IsDirty());
}

TEST_F(PrefsUtilsTest, WriteStoresCompactJsonInFieldOrder) {
    struct Case {
        TestAudioSettings settings;
        const char* text;
    };
    // Floats are expected in short form: 0.8f gives 0.8, not the longer digits of its exact value,
    // and 1.0f keeps its fraction.
    const std::vector<Case> cases = {
        {{}, R"({"EnableMusic":true,"EnableSfx":true,"MasterVolume":0.25})"},
        {{false, true, 0.8f}, R"({"EnableMusic":false,"EnableSfx":true,"MasterVolume":0.8})"},
        {{true, false, 0.1f}, R"({"EnableMusic":true,"EnableSfx":false,"MasterVolume":0.1})"},
        {{true, true, 1.0f}, R"({"EnableMusic":true,"EnableSfx":true,"MasterVolume":1.0})"},
    };
    for (const Case& c : cases) {
        PrefsUtils::Write("AudioSettings", c.settings);
        EXPECT_EQ(PrefsHelp::GetString("AudioSettings"), c.text);
        EXPECT_EQ(PrefsUtils::Read<TestAudioSettings>("AudioSettings"), c.settings) << c.text;
    }
}

TEST_F(PrefsUtilsTest, FieldsKeepTheirDeclarationOrderNotTheirNameOrder) {
    TestProfile profile;
    profile.Zeta = "bus \"7\"";
    profile.Alpha = -4;
    profile.Mid = 3.5f;
    profile.Levels = {1, 2, 3};
    PrefsUtils::Write("Profile", profile);
    EXPECT_EQ(PrefsHelp::GetString("Profile"),
              R"({"Zeta":"bus \"7\"","Alpha":-4,"Mid":3.5,"Levels":[1,2,3]})");
    EXPECT_EQ(PrefsUtils::Read<TestProfile>("Profile"), profile);
}

TEST_F(PrefsUtilsTest, WriteDoesNotFlush) {
    PrefsUtils::Write("AudioSettings", TestAudioSettings{});
    EXPECT_TRUE(engine::KeyValueStore::Device().IsDirty());
}

TEST_F(PrefsUtilsTest, MembersMissingFromTheTextKeepDefaultsAndUnknownOnesAreIgnored) {
    PrefsHelp::Save("AudioSettings", R"({"Extra":[1],"EnableSfx":false})");
    const TestAudioSettings settings = PrefsUtils::Read<TestAudioSettings>("AudioSettings");
    // Only EnableSfx comes from the text; the other two stay at true and 0.25.
    EXPECT_EQ(settings, (TestAudioSettings{true, false, 0.25f}));
}

TEST_F(PrefsUtilsTest, UnreadableValuesAreLoggedAndGiveDefaults) {
    // The fourth text has a good EnableMusic before the bad MasterVolume, yet full defaults are
    // expected, so a half-filled record must not come back. The last one is well-formed JSON, but
    // 1e400 is beyond the range of a double.
    const std::vector<std::string> texts = {
        R"({"EnableMusic":fals)",
        "",
        "[true,false]",
        R"({"EnableMusic":false,"MasterVolume":"loud"})",
        "42",
        R"({"MasterVolume":1e400})",
    };
    for (const std::string& text : texts) {
        PrefsHelp::Save("AudioSettings", text);
        engine::LogCapture capture;
        // Starts with values that differ from each default, so the comparison below fails if
        // nothing is assigned.
        TestAudioSettings settings{false, false, 0.0f};
        EXPECT_NO_THROW(settings = PrefsUtils::Read<TestAudioSettings>("AudioSettings")) << text;
        EXPECT_EQ(settings, TestAudioSettings{}) << text;
        // Fatal on a mismatch, because the next line indexes the first entry.
        ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u) << text;
        const std::string& line = capture.Entries()[0].text;
        // A backward search from position 0 can match only at the start, which makes this a prefix
        // test.
        EXPECT_EQ(line.rfind("<color=#FF0000>PrefsUtils: \"AudioSettings\"", 0), 0u) << line;
        EXPECT_NE(line.find("; a new default storage_test::TestAudioSettings is used</color>"),
                  std::string::npos)
            << line;
        // The player's stored text is not thrown away by a read.
        EXPECT_EQ(PrefsHelp::GetString("AudioSettings", "gone"), text);
    }
}

TEST_F(PrefsUtilsTest, AnErrorNamesTheKeyAndTheField) {
    PrefsHelp::Save("AudioSettings", R"({"MasterVolume":"loud"})");
    engine::LogCapture capture;
    PrefsUtils::Read<TestAudioSettings>("AudioSettings");
    EXPECT_TRUE(capture.Contains("PrefsUtils: \"AudioSettings\" at /MasterVolume: expected a number"));
}

TEST_F(PrefsUtilsTest, AKeyHoldingANumberIsNotJsonText) {
    PrefsHelp::Save("AudioSettings", 1);
    engine::LogCapture capture;
    EXPECT_EQ(PrefsUtils::Read<TestAudioSettings>("AudioSettings"), TestAudioSettings{});
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
}

TEST_F(PrefsUtilsTest, ClearRemovesTheKey) {
    PrefsUtils::Write("AudioSettings", TestAudioSettings{false, false, 0.5f});
    PrefsUtils::Clear("AudioSettings");
    EXPECT_FALSE(PrefsHelp::Exist("AudioSettings"));
    EXPECT_EQ(PrefsUtils::Read<TestAudioSettings>("AudioSettings"), TestAudioSettings{});
}

}  // namespace
