#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "flow/game/LevelManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/World.h"

using MOLVE::Manager::LevelManager;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct StoredLevelCase {
    const char* what;
    bool asFloat;
    std::int32_t stored;
    std::int32_t level;      // read at start
    std::int32_t nextLevel;  // after NextLevel()
};

const StoredLevelCase kCases[] = {
    {"-1", false, -1, 0, 1}, {"the smallest int", false, kMin, 0, 1},      {"0", false, 0, 0, 1},
    {"7", false, 7, 7, 8},   {"the largest int", false, kMax, kMax, kMax}, {"a float", true, 7, 0, 1},
};

constexpr const char* kCaseVariable = "CROWDBUS_STORED_LEVEL_CASE";
constexpr const char* kReportVariable = "CROWDBUS_STORED_LEVEL_REPORT";

}  // namespace

// The level manager reads the store once per process, so each case runs in a process of its own:
// this test, started again by the one below, reports what that process saw.
TEST(StoredLevelChild, Report) {
    engine::World world;
    const char* index = std::getenv(kCaseVariable);
    const char* report = std::getenv(kReportVariable);
    if (index == nullptr || report == nullptr) GTEST_SKIP() << "only run on behalf of StoredLevel";
    const StoredLevelCase& c = kCases[std::stoi(index)];
    engine::KeyValueStore& store = engine::KeyValueStore::Device();
    if (c.asFloat) {
        store.SetFloat(LevelManager::LevelKey, static_cast<float>(c.stored));
    } else {
        store.SetInt(LevelManager::LevelKey, c.stored);
    }
    LevelManager* levels = LevelManager::Instance();
    std::ofstream out(report);
    out << levels->Level() << ' '
        << (store.TypeOf(LevelManager::LevelKey) == engine::KeyValueStore::ValueType::Int
                ? store.GetInt(LevelManager::LevelKey)
                : -12345);
    levels->NextLevel();
    out << ' ' << levels->Level() << ' ' << store.GetInt(LevelManager::LevelKey) << '\n';
}

TEST(StoredLevel, NegativeReadsAsZeroWithoutRewritingAndTheLastLevelDoesNotWrap) {
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const StoredLevelCase& c = kCases[i];
        SCOPED_TRACE(std::string("stored \"Level\" ") + c.what);
        const std::string report =
            testing::TempDir() + "stored-level-" + std::to_string(::getpid()) + "-" + std::to_string(i);
        std::remove(report.c_str());
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            ::setenv(kCaseVariable, std::to_string(i).c_str(), 1);
            ::setenv(kReportVariable, report.c_str(), 1);
            ::execl("/proc/self/exe", "StoredLevelChild", "--gtest_filter=StoredLevelChild.Report", nullptr);
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;

        std::ifstream in(report);
        std::int64_t level = -1, storedBefore = -1, nextLevel = -1, storedAfter = -1;
        ASSERT_TRUE(in >> level >> storedBefore >> nextLevel >> storedAfter) << "no report from the child";
        EXPECT_EQ(level, c.level);
        // Reading leaves the stored value as it was (a float stays a float).
        EXPECT_EQ(storedBefore, c.asFloat ? -12345 : c.stored);
        EXPECT_EQ(nextLevel, c.nextLevel);
        EXPECT_EQ(storedAfter, c.nextLevel);
        std::remove(report.c_str());
    }
}
