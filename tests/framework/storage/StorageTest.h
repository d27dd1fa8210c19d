/*
 * Shared ground for the storage tests: two records with field lists for serialization, byte-exact
 * file helpers, and a fixture that isolates each test on disk. SetUp makes the folder, then the
 * world that uses it, then opens the device store inside it; TearDown undoes this in reverse. Test
 * bodies build their paths from the fixture's folder and so need no cleanup of their own.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Fields.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"

namespace storage_test {

// Same fields, order and defaults as the game's audio settings record.
struct TestAudioSettings {
    bool EnableMusic = true;
    bool EnableSfx = true;
    float MasterVolume = 0.25f;

    // Compares the float exactly, so a record that went through text must come back with the same
    // value, not a near one.
    bool operator==(const TestAudioSettings&) const = default;

    // The expected JSON follows the order of this list. It is built on the first call and shared
    // afterwards, so the returned reference outlives the caller.
    static const engine::FieldList& SerializedFields() {
        static const engine::FieldList fields{
            engine::MakeField<TestAudioSettings>("EnableMusic", &TestAudioSettings::EnableMusic),
            engine::MakeField<TestAudioSettings>("EnableSfx", &TestAudioSettings::EnableSfx),
            engine::MakeField<TestAudioSettings>("MasterVolume", &TestAudioSettings::MasterVolume),
        };
        return fields;
    }
};

// Fields declared out of name order, so a writer that sorts by name shows.
struct TestProfile {
    std::string Zeta = "z";
    int Alpha = 1;
    float Mid = 0.1f;
    std::vector<int> Levels;

    bool operator==(const TestProfile&) const = default;

    static const engine::FieldList& SerializedFields() {
        static const engine::FieldList fields{
            engine::MakeField<TestProfile>("Zeta", &TestProfile::Zeta),
            engine::MakeField<TestProfile>("Alpha", &TestProfile::Alpha),
            engine::MakeField<TestProfile>("Mid", &TestProfile::Mid),
            engine::MakeField<TestProfile>("Levels", &TestProfile::Levels),
        };
        return fields;
    }
};

// Binary mode keeps line endings unchanged. A file that cannot be opened gives an empty string,
// just like an empty file.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The stream closes on return, so the bytes can be read back straight away.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets a world whose data directory is a fresh one under the system temp directory, with
// the device store opened on a file inside it; the folder is removed afterwards.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process ID separates parallel runs and the counter separates tests within one run.
        std::string name = "crowdbus-storage-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            // Parameterized test names contain slashes, which would otherwise add directory
            // levels.
            if (c == '/') c = '_';
        }
        m_Dir = std::filesystem::temp_directory_path() / name;
        // Process IDs are reused, so a leftover folder of the same name is cleared first.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        engine::WorldConfig config;
        config.dataDirectory = m_Dir.string();
        m_World = std::make_unique<engine::World>(config);
        // A failure here is fatal: the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(engine::KeyValueStore::Device().Open(StoreFile()));
    }

    void TearDown() override {
        engine::KeyValueStore::Device().Close();
        m_World.reset();
        std::error_code ignored;
        // The error code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(m_Dir, ignored);
    }

    const std::filesystem::path& Dir() const { return m_Dir; }
    std::string File(const std::string& name) const { return (m_Dir / name).string(); }
    std::string StoreFile() const { return File("prefs.json"); }

private:
    std::filesystem::path m_Dir;
    std::unique_ptr<engine::World> m_World;
};

}  // namespace storage_test
