#include "framework/storage/PrefsHelp.h"

#include <gtest/gtest.h>

#include "StorageTest.h"
#include "platform/core/KeyValueStore.h"

namespace {

using storage_test::StorageTest;

class PrefsHelpTest : public StorageTest {
protected:
    // What a fresh start of the game would read from the device.
    int OnDiskInt(const char* key, int defaultValue) const {
        engine::KeyValueStore reopened;
        reopened.Open(StoreFile());
        return reopened.GetInt(key, defaultValue);
    }
};

TEST_F(PrefsHelpTest, SavedValuesReadBackAtOnceAndReachTheDeviceOnFlush) {
    EXPECT_EQ(PrefsHelp::GetInt("GuideIndexKey", 0), 0);
    PrefsHelp::Save("GuideIndexKey", 3);
    EXPECT_EQ(PrefsHelp::GetInt("GuideIndexKey", 0), 3);
    EXPECT_EQ(OnDiskInt("GuideIndexKey", -1), -1);

    PrefsHelp::Save();
    EXPECT_EQ(OnDiskInt("GuideIndexKey", -1), 3);
}

TEST_F(PrefsHelpTest, EachTypeReadsBackAndAbsentKeysYieldTheDefault) {
    EXPECT_EQ(PrefsHelp::GetInt("Money"), 0);
    EXPECT_EQ(PrefsHelp::GetInt("MusicEnable", 1), 1);
    EXPECT_EQ(PrefsHelp::GetString("Name"), "");
    EXPECT_EQ(PrefsHelp::GetString("Name", "nobody"), "nobody");
    EXPECT_EQ(PrefsHelp::GetFloat("Volume"), 0.0f);
    EXPECT_EQ(PrefsHelp::GetFloat("Volume", 0.5f), 0.5f);

    PrefsHelp::Save("Money", 120);
    PrefsHelp::Save("Name", "bus");
    PrefsHelp::Save("Volume", 0.75f);
    EXPECT_EQ(PrefsHelp::GetInt("Money"), 120);
    EXPECT_EQ(PrefsHelp::GetString("Name"), "bus");
    EXPECT_EQ(PrefsHelp::GetFloat("Volume"), 0.75f);

    // A key read as another type than it holds gives the default.
    EXPECT_EQ(PrefsHelp::GetInt("Name", 9), 9);
    EXPECT_EQ(PrefsHelp::GetString("Money", "none"), "none");
}

TEST_F(PrefsHelpTest, ExistDeleteKeyAndDeleteAll) {
    EXPECT_FALSE(PrefsHelp::Exist("Level"));
    PrefsHelp::Save("Level", 0);
    PrefsHelp::Save("Money", 5);
    EXPECT_TRUE(PrefsHelp::Exist("Level"));

    PrefsHelp::DeleteKey("Level");
    EXPECT_FALSE(PrefsHelp::Exist("Level"));
    EXPECT_TRUE(PrefsHelp::Exist("Money"));

    PrefsHelp::DeleteAll();
    EXPECT_FALSE(PrefsHelp::Exist("Money"));
}

}  // namespace
