#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {
namespace {

// Paths reads the current world's settings and the environment; each test gets the environment
// back as it found it.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Xdg = Get("XDG_DATA_HOME");
        m_Home = Get("HOME");
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", m_Xdg);
        Restore("HOME", m_Home);
    }

    static void Set(const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }

private:
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        Set(name, value ? value->c_str() : nullptr);
    }

    std::optional<std::string> m_Xdg;
    std::optional<std::string> m_Home;
};

TEST_F(PathsTest, ProductNameAndAssetLocations) {
    EXPECT_EQ(Paths::ProductName(), "Crowdbus");
    EXPECT_EQ(Paths::AssetsDirectory(), "assets");

    WorldConfig config;
    config.assetsDirectory = "/opt/game/assets";
    World world(config);
    EXPECT_EQ(Paths::AssetsDirectory(), "/opt/game/assets");
    EXPECT_EQ(Paths::DataPath(), "/opt/game/assets");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/opt/game/assets/StreamingAssets");

    Paths::SetAssetsDirectory("/opt/game/assets/");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/opt/game/assets/StreamingAssets");

    Paths::SetAssetsDirectory("");
    EXPECT_EQ(Paths::AssetsDirectory(), "assets");
}

// The folders are the world's: the next world starts from its own config, and without a world
// nothing can change them.
TEST_F(PathsTest, FoldersBelongToTheirWorld) {
    Set("XDG_DATA_HOME", "/xdg/data");
    {
        WorldConfig config;
        config.assetsDirectory = "/opt/first/assets";
        config.dataDirectory = "/var/first";
        World first(config);
        EXPECT_EQ(Paths::AssetsDirectory(), "/opt/first/assets");
        EXPECT_EQ(Paths::PersistentDataPath(), "/var/first");
        Paths::SetDataDirectory("/var/changed");
        EXPECT_EQ(Paths::PersistentDataPath(), "/var/changed");
    }
    EXPECT_EQ(Paths::AssetsDirectory(), "assets");
    EXPECT_EQ(Paths::PersistentDataPath(), "/xdg/data/Crowdbus");
    EXPECT_THROW(Paths::SetAssetsDirectory("/opt/none"), InvalidOperation);
    EXPECT_THROW(Paths::SetDataDirectory("/var/none"), InvalidOperation);
    EXPECT_EQ(Paths::AssetsDirectory(), "assets");
    {
        World second;
        EXPECT_EQ(Paths::AssetsDirectory(), "assets");
        EXPECT_EQ(Paths::PersistentDataPath(), "/xdg/data/Crowdbus");
    }
}

TEST_F(PathsTest, PersistentDataPathFollowsTheEnvironmentUnlessSet) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/ann", "/xdg/data/Crowdbus"},
        {"/xdg/data/", "/home/ann", "/xdg/data/Crowdbus"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/Crowdbus"},
        {"", "/home/ann", "/home/ann/.local/share/Crowdbus"},
        {nullptr, "/home/ann", "/home/ann/.local/share/Crowdbus"},
        {nullptr, nullptr, "./CrowdbusData"},
        {"", "", "./CrowdbusData"},
    };
    for (const Case& c : cases) {
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(Paths::PersistentDataPath(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }

    EXPECT_EQ(Paths::DefaultDataDirectory(), "./CrowdbusData");
    WorldConfig config;
    config.dataDirectory = "/var/saves";
    World world(config);
    EXPECT_EQ(Paths::PersistentDataPath(), "/var/saves");
    Paths::SetDataDirectory("");
    EXPECT_EQ(Paths::PersistentDataPath(), "./CrowdbusData");
}

TEST_F(PathsTest, JoinTakesTheSecondPartAsRelative) {
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "b", "a/b"},  {"a/", "b", "a/b"},
        {"a", "/b", "a/b"}, {"/root", "x/y.txt", "/root/x/y.txt"},
        {"", "b", "b"},     {"a", "", "a"},
        {"", "", ""},       {"/data", "/etc/passwd", "/data/etc/passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::Join(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST_F(PathsTest, EnsureDirectoryCreatesMissingParents) {
    leaves_test::TempDir temp;
    const std::string nested = temp.File("one/two/three");
    LogCapture log;
    EXPECT_TRUE(Paths::EnsureDirectory(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(Paths::EnsureDirectory(nested));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PathsTest, EnsureDirectoryFailsWithOneErrorWhenAFileIsInTheWay) {
    leaves_test::TempDir temp;
    const std::string blocker = temp.File("blocker");
    leaves_test::WriteWholeFile(blocker, "not a directory");
    for (const std::string& path : {blocker, blocker + "/below"}) {
        LogCapture log;
        EXPECT_FALSE(Paths::EnsureDirectory(path)) << path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << path;
    }
    LogCapture log;
    EXPECT_FALSE(Paths::EnsureDirectory(""));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace engine
