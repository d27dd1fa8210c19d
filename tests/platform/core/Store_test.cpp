/*
 * Checks when a KeyValueStore changed through KeyValueStore::Device() reaches its file, as a World
 * steps and ends. One test forks a child that dies by SIGKILL, so no destructor or exit handler
 * can write anything late, and the parent reads what is left. The others end the world in an inner
 * scope or step it frame by frame, then look at the dirty flag, the stored values or the write
 * count. Values are read back through a second store opened on the same path.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CoreTestSupport.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::KeyValueStore;

// The process id and test name keep test processes running side by side in separate folders. The
// object owns its folder, so it cannot be copied: two owners would both delete it.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = std::filesystem::temp_directory_path() / ("crowdbus-core-" + std::to_string(::getpid()) +
                                                           "-" + (info != nullptr ? info->name() : "x"));
        // Process ids are reused, and a folder left by an earlier run would hand the test an old
        // store.json.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchDir() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const char* name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};

// In a child process: a world whose component sets "Level" to 7 in frame 1 and to 8 in frame 2,
// then the process is killed, inside frame 2's Update or once frame 2 has ended.
[[noreturn]] void PlayAndGetKilled(const std::string& file, bool killInsideTheFrame) {
    // An exception must not travel back into the child's copy of the test runner. It ends in
    // _exit(3), which skips exit handlers and shows up in the parent as a normal exit.
    try {
        engine::Log::SetConsoleEnabled(false);
        engine::World world;
        KeyValueStore::Device().Open(file);
        auto* writer = GameObject::Create("Writer")->AddComponent<Hook>();
        writer->onUpdate = [killInsideTheFrame](Hook&) {
            const auto frame = engine::World::Get().Frame();
            KeyValueStore::Device().SetInt("Level", frame == 1 ? 7 : 8);
            KeyValueStore::Device().SetString("Name", frame == 1 ? "first" : "second");
            // Both values are already changed in memory here, but frame 2 has not ended, so the
            // file should still hold 7 and "first".
            if (frame == 2 && killInsideTheFrame) std::raise(SIGKILL);
        };
        world.Step();
        world.Step();
        // The world is still alive at this point, so whatever is on disk was written by Step and
        // not by the world's end.
        std::raise(SIGKILL);
    } catch (...) {
    }
    ::_exit(3);
}

struct KillCase {
    const char* what;
    bool killInsideTheFrame;
    int level;
    const char* name;
};

TEST(StoreThroughTheFrameLoop, AChangeIsOnDiskOnceItsFrameHasEnded) {
    const KillCase cases[] = {
        {"killed after the frame ended", false, 8, "second"},
        {"killed inside the frame: the last ended frame's values", true, 7, "first"},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string file = dir.File("prefs/store.json");
        // Output still buffered at the fork would be copied into the child and could appear twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) PlayAndGetKilled(file, c.killInsideTheFrame);

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("Level", -1), c.level);
        EXPECT_EQ(store.GetString("Name"), c.name);
        store.Close();
    }
}

TEST(StoreThroughTheFrameLoop, TheWorldFlushesWhatChangedWhenItEnds) {
    ScratchDir dir;
    const std::string file = dir.File("store.json");
    KeyValueStore device;
    {
        CoreEnvironment environment;
        engine::WorldConfig config;
        config.store = &device;
        engine::World world(config);
        KeyValueStore::Device().Open(file);
        KeyValueStore::Device().SetInt("Money", 120);
        // No frame is stepped in this test, so the change is still pending and only the end of the
        // world can write it.
        EXPECT_TRUE(KeyValueStore::Device().IsDirty());
    }
    EXPECT_FALSE(device.IsDirty());
    device.Close();
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Money"), 120);
    store.Close();
}

// A world without a store of the application's has its own: opened in the world, it is written at
// the end of each frame and closed, with its last changes on disk, when the world ends.
TEST(StoreThroughTheFrameLoop, TheWorldsOwnStoreIsClosedWithItsLastChangesOnDisk) {
    ScratchDir dir;
    const std::string file = dir.File("store.json");
    {
        CoreEnvironment environment;
        engine::World world(CoreEnvironment::Config());
        ASSERT_TRUE(KeyValueStore::Device().Open(file));
        KeyValueStore::Device().SetInt("Money", 120);
        // The frame writes 120. The 130 set afterwards sees no further frame, so it reaches the
        // file only through the closing of the store.
        world.Step();
        EXPECT_FALSE(KeyValueStore::Device().IsDirty());
        KeyValueStore::Device().SetInt("Money", 130);
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Money"), 130);
    store.Close();
}

// The browser copies the save folder to its storage when the write count moves, so it must move
// with every frame that wrote the file and with no other.
TEST(StoreThroughTheFrameLoop, TheWriteCountMovesOnlyWhenAFrameWroteTheFile) {
    ScratchDir dir;
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    KeyValueStore& store = KeyValueStore::Device();
    ASSERT_TRUE(store.Open(dir.File("store.json")));
    int money = 0;
    auto* writer = GameObject::Create("Writer")->AddComponent<Hook>();
    // The lambda reads money by reference, so the test steers each frame from outside. Values 0,
    // 5, 5, 6 give counts of start, start + 1, start + 1 and start + 2.
    writer->onUpdate = [&money](Hook&) {
        if (money > 0) KeyValueStore::Device().SetInt("Money", money);
    };
    const std::uint64_t start = store.Writes();
    world.Step();
    EXPECT_EQ(store.Writes(), start) << "a frame that changed nothing wrote the file";
    money = 5;
    world.Step();
    EXPECT_EQ(store.Writes(), start + 1);
    world.Step();
    EXPECT_EQ(store.Writes(), start + 1) << "the same value again wrote the file";
    money = 6;
    world.Step();
    EXPECT_EQ(store.Writes(), start + 2);
    store.Close();

    // A write that fails (the file's folder is a file) is not counted.
    const std::string blocker = dir.File("blocker");
    std::FILE* file = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    engine::Log::SetConsoleEnabled(false);
    store.Open(blocker + "/store.json");
    ASSERT_TRUE(store.IsOpen());
    // Taken after the second Open, so that only the failing step below could move it.
    const std::uint64_t beforeFailure = store.Writes();
    money = 7;
    world.Step();
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.Writes(), beforeFailure);
    engine::Log::SetConsoleEnabled(true);
    store.Close();
}

}  // namespace
}  // namespace coretest
