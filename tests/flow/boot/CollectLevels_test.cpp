/*
 * Checks which levels a sequence manager collects by name prefix, and in what order. The first
 * test writes a small content folder, adds one entry by hand, collects, and compares the list with
 * the same content loaded by path. The second collects with a prefix that matches nothing and
 * reads the resulting message back from a log file. Each works in a temporary directory named
 * after the process id, so parallel runs do not share files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "flow/boot/SequenceManager.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "runner/LevelDefinition.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, because an ofstream does not. The stream is a temporary, so
// the file is flushed and closed by the time this returns.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

// A designer adds a level by adding a file: the boot list picks up every level file by name.
TEST(CollectLevels, EveryLevelFileJoinsAfterTheListedEntriesInNumberOrder) {
    const fs::path assets = fs::temp_directory_path() / ("crowdbus-collect-" + std::to_string(::getpid()));
    // Process ids are reused, and a level file left by an earlier run would change the count
    // expected below.
    fs::remove_all(assets);
    const std::string level =
        R"({"asset": "Korvane::Runner::LevelDefinition", "LevelLength": 60, "LevelWidth": 5})";
    Write(assets / "Resources/Levels/Level10.json", level);
    Write(assets / "Resources/Levels/Level100.json", level);
    Write(assets / "Resources/Levels/Level11.json", level);
    Write(assets / "Resources/Levels/Level9.json", level);  // written without the leading zero
    Write(assets / "Resources/Levels/Level02.json", level);
    Write(assets / "Resources/Levels/Level01.json", level);
    Write(assets / "Resources/Levels/Level03.txt", level);  // not a content file
    Write(assets / "Resources/Levels/Bonus.json", level);   // another name
    Write(assets / "Resources/Levels/LevelNotes.json",
          R"({"asset": "Korvane::Gameplay::LevelCompletedEvent"})");
    // The cache is not tied to a world, so a level loaded earlier under the same path could be
    // returned in place of the file written here. It is cleared again at the end for the same
    // reason.
    engine::Resources::ClearCache();
    {
        engine::WorldConfig config;
        config.assetsDirectory = assets.string();
        engine::World world(config);
        auto* sequence =
            engine::GameObject::Create("Sequence")->AddComponent<Korvane::Gameplay::SequenceManager>();
        auto* bonus = engine::Resources::Load<Korvane::Runner::LevelDefinition>("Levels/Bonus");
        ASSERT_NE(bonus, nullptr);
        // Added before collecting, since the listed entries must keep their place at the front.
        sequence->m_Levels.emplace_back(bonus);
        sequence->m_LevelsFrom = "Levels/Level";
        sequence->CollectLevels();

        // One listed entry and six numbered files make seven. The text file and a second Bonus do
        // not count.
        ASSERT_EQ(sequence->Levels().size(), 7u);  // the event is no level and is left out, with an error
        EXPECT_EQ(sequence->Levels()[0].Get(), bonus);
        // By number, not by character: "Level100" would otherwise come before "Level11".
        const char* expected[] = {"Levels/Level01", "Levels/Level02", "Levels/Level9",
                                  "Levels/Level10", "Levels/Level11", "Levels/Level100"};
        // Index 0 holds the listed entry, so the numbered files start at 1. The comparison is by
        // pointer and relies on a repeated load returning the same cached object.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(sequence->Levels()[i + 1].Get(),
                      engine::Resources::Load<Korvane::Runner::LevelDefinition>(expected[i]))
                << expected[i];
    }
    engine::Resources::ClearCache();
    fs::remove_all(assets);
}

TEST(CollectLevels, NoLevelEntriesIsAnErrorTheGameSurvivesInTheMainMenu) {
    const fs::path dir = fs::temp_directory_path() / ("crowdbus-nolevels-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "log.txt";
    ASSERT_TRUE(engine::Log::OpenFile(log.string()));
    {
        engine::World world;
        auto* sequence =
            engine::GameObject::Create("Sequence")->AddComponent<Korvane::Gameplay::SequenceManager>();
        sequence->m_LevelsFrom = "Levels/NoSuchLevel";
        sequence->CollectLevels();
        // Called on the empty list on purpose: building the sequences must get through it without
        // throwing.
        sequence->CreateLevelSequences();
        EXPECT_TRUE(sequence->Levels().empty());
        // Nothing to start: the request is refused rather than indexing an empty list.
        EXPECT_THROW(sequence->SetStartingLevel(0), engine::ArgumentError);
    }
    engine::Log::OpenFile("");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The wording is matched exactly, so changing the message where it is logged means changing it
    // here as well.
    EXPECT_NE(text.find("there are no level entries; the game stays in the main menu"), std::string::npos)
        << text;
    fs::remove_all(dir);
}
