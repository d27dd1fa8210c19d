/*
 * Checks that StoragePath joins a relative name onto the persistent data or streaming assets
 * folder and refuses a name that could point elsewhere. A refusal is an empty string plus a logged
 * error, while an accepted name logs nothing.
 */
#include "framework/storage/StoragePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageTest.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace {

using storage_test::StorageTest;

using StoragePathTest = StorageTest;

TEST_F(StoragePathTest, NamesInsideTheFolderAreJoinedOntoIt) {
    // Two dots inside a longer name, as in a..b.json, are not a step to the parent, and a
    // backslash between parts is kept as it is.
    for (const char* name : {"save.json", "saves/slot1.json", "./a.xml", "a..b.json", "dir\\file.json"}) {
        engine::LogCapture capture;
        EXPECT_EQ(StoragePath::InPersistentData(name),
                  engine::Paths::Join(engine::Paths::PersistentDataPath(), name));
        EXPECT_EQ(StoragePath::InStreamingAssets(name),
                  engine::Paths::Join(engine::Paths::StreamingAssetsPath(), name));
        EXPECT_TRUE(capture.Entries().empty()) << name;
    }
}

TEST_F(StoragePathTest, NamesThatWouldLeaveTheFolderAreRefused) {
    // The name saves/.. ends at the folder itself and is refused too. The last name needs an
    // explicit length, or its embedded null would cut it to one letter.
    const std::vector<std::string> names = {
        "",      "..",    "../prefs.json", "saves/../../x",        "saves/..", "/etc/passwd", "\\share\\x",
        "..\\x", "C:\\x", "c:x",           std::string("a\0b", 3),
    };
    for (const std::string& name : names) {
        engine::LogCapture capture;
        EXPECT_EQ(StoragePath::InPersistentData(name), "") << name;
        EXPECT_EQ(StoragePath::InStreamingAssets(name), "") << name;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u) << name;
        EXPECT_TRUE(capture.Contains("Storage: refused the file name")) << name;
    }
}

}  // namespace
