/*
 * Checks the static preference helpers over the device's key-value store. Saving a value under a
 * key changes the store in memory, where reads see it at once, and Save() without arguments writes
 * it to disk. The last test fills the store directly with a table of good and odd values and
 * checks that GetCount gives a usable count without changing what is stored.
 */
#include "framework/storage/PrefsHelp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "StorageTest.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"

namespace {

using storage_test::StorageTest;

class PrefsHelpTest : public StorageTest {
protected:
    // What a fresh start of the game would read from the device.
    int OnDiskInt(const char* key, int defaultValue) const {
        // A second store opened on the same file sees only what has been flushed, not the values
        // the device store still holds in memory.
        engine::KeyValueStore reopened;
        reopened.Open(StoreFile());
        return reopened.GetInt(key, defaultValue);
    }
};

TEST_F(PrefsHelpTest, SavedValuesReadBackAtOnceAndReachTheDeviceOnFlush) {
    EXPECT_EQ(PrefsHelp::GetInt("GuideIndexKey", 0), 0);
    PrefsHelp::Save("GuideIndexKey", 3);
    EXPECT_EQ(PrefsHelp::GetInt("GuideIndexKey", 0), 3);
    // The default of -1 differs from the saved 3, so getting it back means that the key is not on
    // disk yet.
    EXPECT_EQ(OnDiskInt("GuideIndexKey", -1), -1);

    PrefsHelp::Save();
    EXPECT_EQ(OnDiskInt("GuideIndexKey", -1), 3);
}

TEST_F(PrefsHelpTest, EachTypeReadsBackAndAbsentKeysYieldTheDefault) {
    // Without a default argument the getters fall back to 0, an empty string or 0.0.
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
    // Zero is also what GetInt gives for an absent key, so this shows that Exist looks for the key
    // and not at its value.
    PrefsHelp::Save("Level", 0);
    PrefsHelp::Save("Money", 5);
    EXPECT_TRUE(PrefsHelp::Exist("Level"));

    PrefsHelp::DeleteKey("Level");
    EXPECT_FALSE(PrefsHelp::Exist("Level"));
    EXPECT_TRUE(PrefsHelp::Exist("Money"));

    PrefsHelp::DeleteAll();
    EXPECT_FALSE(PrefsHelp::Exist("Money"));
}

// What a damaged or hand-edited store may hold under a key the game reads as a count.
struct StoredCount {
    const char* what;
    // Chooses which setter the test calls; None calls no setter, so the key stays absent.
    engine::KeyValueStore::ValueType type;
    // The number to store, turned into a float or into text for rows of those types.
    std::int32_t intValue;
    int expected;
    // Errors that one GetCount call logs: one for a value of the wrong type, none for a negative
    // or absent one.
    std::size_t errors;
};

// A stored -1 reads as 0 without an error. A float 7 also reads as 0 but logs one error, because a
// value of another type is not converted.
const StoredCount kStoredCounts[] = {
    {"absent", engine::KeyValueStore::ValueType::None, 0, 0, 0},
    {"-1", engine::KeyValueStore::ValueType::Int, -1, 0, 0},
    {"the smallest int", engine::KeyValueStore::ValueType::Int, std::numeric_limits<std::int32_t>::min(), 0,
     0},
    {"0", engine::KeyValueStore::ValueType::Int, 0, 0, 0},
    {"7", engine::KeyValueStore::ValueType::Int, 7, 7, 0},
    {"the largest int", engine::KeyValueStore::ValueType::Int, std::numeric_limits<std::int32_t>::max(),
     std::numeric_limits<std::int32_t>::max(), 0},
    {"a float", engine::KeyValueStore::ValueType::Float, 7, 0, 1},
    {"a string", engine::KeyValueStore::ValueType::String, 7, 0, 1},
};

TEST_F(PrefsHelpTest, ACountReadsNegativeAsZeroAndLeavesTheStoredValueAlone) {
    // The same store that PrefsHelp reads, used directly so that the test can plant values of any
    // type.
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
    for (const char* key : {"Level", "Length", "Width", "Income", "GuideIndexKey"}) {
        for (const StoredCount& c : kStoredCounts) {
            SCOPED_TRACE(std::string(key) + " holding " + c.what);
            // Clears what the row before left, so that the absent row finds no key.
            store.DeleteAll();
            if (c.type == engine::KeyValueStore::ValueType::Int) store.SetInt(key, c.intValue);
            if (c.type == engine::KeyValueStore::ValueType::Float)
                store.SetFloat(key, static_cast<float>(c.intValue));
            if (c.type == engine::KeyValueStore::ValueType::String)
                store.SetString(key, std::to_string(c.intValue));
            // Flushed before the read, so the store starts out clean and any write by GetCount
            // would show up in the checks below.
            ASSERT_TRUE(store.Save());
            const std::string onDisk = storage_test::ReadBytes(StoreFile());

            // Starts after the setup, so that it counts only what GetCount logs.
            engine::LogCapture log;
            EXPECT_EQ(PrefsHelp::GetCount(key), c.expected);
            EXPECT_EQ(log.Count(engine::LogLevel::Error), c.errors);
            // Reading never rewrites the key.
            EXPECT_EQ(store.TypeOf(key), c.type);
            // Only an int row can be compared through GetInt, which gives its default for the
            // other types.
            if (c.type == engine::KeyValueStore::ValueType::Int) {
                EXPECT_EQ(store.GetInt(key), c.intValue);
            }
            // A clean store means no change is waiting to be written, and equal bytes mean that
            // none was already flushed.
            EXPECT_FALSE(store.IsDirty());
            EXPECT_EQ(storage_test::ReadBytes(StoreFile()), onDisk);
        }
    }
}

}  // namespace
