/*
 * Checks that ScreenShot saves captures under the data directory, in a folder named after the
 * product and the screen size, with a random file name. Key P freezes time and captures, key O
 * resumes. FileRenderer stands in for a real renderer: it records each requested path and writes a
 * small file there. Scripted key presses drive the main cases, while the failure cases call
 * Capture directly and check that the log claims no success.
 */
#include "fx/art/ScreenShot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

namespace fs = std::filesystem;

namespace {

// Writes a small file where it is asked to, as a real capture would.
class FileRenderer final : public engine::Renderer {
public:
    void Render(engine::World& /*world*/) override {}
    bool CaptureScreenshot(const std::string& pngPath) override {
        paths.push_back(pngPath);
        std::ofstream(pngPath) << "png";
        return true;
    }
    std::vector<std::string> paths;
};

class ScreenShots : public ::testing::TestWithParam<const char*> {
protected:
    ScreenShots() {
        // The process id keeps test processes running at the same time apart; leftovers under the
        // same name are removed next.
        root = fs::temp_directory_path() / ("screenshot_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        assets = root / GetParam();
        fs::create_directories(assets);
        engine::Paths::SetAssetsDirectory(assets.string());
        engine::Paths::SetDataDirectory((root / "data").string());
        engine::Screen::SetSize(1080, 1920);
        // File names come from this generator, so the seed makes them the same on every run.
        engine::Random::InitState(7);
        world.SetInputSource(&input);
        world.SetRenderer(&renderer);
        engine::GameObject::Create("Tester")->AddComponent<ScreenShot>();
    }
    ~ScreenShots() override {
        world.SetRenderer(nullptr);
        engine::Paths::SetAssetsDirectory("");
        engine::Paths::SetDataDirectory("");
        fs::remove_all(root);
    }

    void Press(engine::KeyCode key) {
        // Scheduled for the coming frame, then stepped two frames, so the frame with the press has
        // gone by before the next call. Frames go on counting while time is frozen, which is why a
        // second P still works.
        input.KeyPress(world.Frame() + 1, key);
        world.StepFrames(2);
    }

    fs::path root;
    fs::path assets;
    FileRenderer renderer;
    engine::ScriptedInput input;
    // Declared last, so it is destroyed first, while the input source and renderer it points to
    // still exist.
    engine::World world;
};

// "1080x1920_" + a version-4 UUID in lower-case hex + ".png". (No std::regex: GCC 12 warns inside
// it under the sanitizer build, and warnings are errors.)
bool IsSizeAndVersion4Uuid(const std::string& name) {
    const std::string prefix = "1080x1920_", suffix = ".png";
    // 10 + 36 + 4 = 50 characters. Checked first, so the positions used below lie within the name.
    if (name.size() != prefix.size() + 36 + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string uuid = name.substr(prefix.size(), 36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char ch = uuid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != '-') return false;
        } else if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) {
            return false;
        }
    }
    // In the 8-4-4-4-12 layout, index 14 opens the third group and holds the version, index 19
    // opens the fourth and holds the variant, one of 8, 9, a or b.
    return uuid[14] == '4' && std::string("89ab").find(uuid[19]) != std::string::npos;
}

// A data path with and without "/Assets": screenshots land under the data directory either way,
// never beside the game's own files.
INSTANTIATE_TEST_SUITE_P(DataPaths, ScreenShots, ::testing::Values("game/Assets", "game/content"));

TEST_P(ScreenShots, PFreezesAndSavesNumberedShotsInTheSizeFolderAndOResumes) {
    engine::LogCapture capture;
    const fs::path folder = root / "data" / "Crowdbus_Screenshot" / "1080x1920";

    Press(engine::KeyCode::P);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Press(engine::KeyCode::P);
    ASSERT_EQ(renderer.paths.size(), 2u);
    EXPECT_NE(renderer.paths[0], renderer.paths[1]);
    for (const std::string& path : renderer.paths) {
        EXPECT_EQ(fs::path(path).parent_path(), folder);
        EXPECT_TRUE(IsSizeAndVersion4Uuid(fs::path(path).filename().string())) << path;
        EXPECT_TRUE(fs::is_regular_file(path));
        // The message reads "screenshot succeeded", the file name, then the folder it is stored
        // in; the ones below give the number of shots of this size, 1 and then 2.
        EXPECT_TRUE(capture.Contains(
            engine::LogLevel::Info,
            "***截图成功:" + fs::path(path).filename().string() + "  |***存放路径" + folder.string()));
    }
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "  |***该尺寸数量1"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "  |***该尺寸数量2"));
    EXPECT_FALSE(fs::exists(root / "game" / "Crowdbus_Screenshot"));
    EXPECT_TRUE(fs::is_empty(assets));

    Press(engine::KeyCode::O);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(ScreenShotFailure, ANullRendererCapturesNothingAndSaysSo) {
    const fs::path data = fs::temp_directory_path() / ("screenshot_null_" + std::to_string(::getpid()));
    {
        engine::WorldConfig config;
        config.dataDirectory = data.string();
        engine::World world(config);
        engine::NullRenderer none;
        world.SetRenderer(&none);
        engine::GameObject::Create("Tester")->AddComponent<ScreenShot>();
        engine::LogCapture capture;
        auto* shot = engine::FindObjectOfType<ScreenShot>();
        EXPECT_FALSE(shot->Capture());
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Screenshot not saved"));
        EXPECT_FALSE(capture.Contains("截图成功"));
        // The freeze comes with the attempt, even though no file was saved.
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        // The renderer is declared after the world and so destroyed before it; the world must drop
        // its pointer first.
        world.SetRenderer(nullptr);
    }
    fs::remove_all(data);
}

TEST(ScreenShotFailure, AFolderThatCannotBeMadeIsLoggedAndNothingIsClaimed) {
    const fs::path data = fs::temp_directory_path() / ("screenshot_blocked_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    // A regular file under that name makes creating the directory fail. The temporary stream is
    // closed at the end of this statement.
    std::ofstream(data / "Crowdbus_Screenshot") << "a file where the folder would go";
    {
        engine::WorldConfig config;
        config.dataDirectory = data.string();
        engine::World world(config);
        FileRenderer renderer;
        world.SetRenderer(&renderer);
        engine::GameObject::Create("Tester")->AddComponent<ScreenShot>();
        engine::LogCapture capture;
        EXPECT_FALSE(engine::FindObjectOfType<ScreenShot>()->Capture());
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Crowdbus_Screenshot"));
        EXPECT_FALSE(capture.Contains("截图成功"));
        // Without a folder the renderer is not even asked.
        EXPECT_TRUE(renderer.paths.empty());
        world.SetRenderer(nullptr);
    }
    fs::remove_all(data);
}

TEST(ScreenShotFolder, TheProductNameCannotLeaveTheDataDirectory) {
    struct Case {
        const char* product;
        const char* folder;
    };
    // In these names each dot and slash turns into an underscore, so the six characters of ../../
    // become six underscores and no path step is left; a space is kept.
    const Case cases[] = {{"Crowdbus", "/d/Crowdbus_Screenshot/720x1280"},
                          {"../../etc", "/d/______etc_Screenshot/720x1280"},
                          {"/abs", "/d/_abs_Screenshot/720x1280"},
                          {"My Game", "/d/My Game_Screenshot/720x1280"}};
    for (const Case& c : cases) EXPECT_EQ(ScreenShot::ScreenshotFolder("/d", c.product, 720, 1280), c.folder);
}

TEST(ScreenShotGuid, GuidsAreDrawnFromTheSeededGenerator) {
    engine::World world;
    engine::Random::InitState(99);
    const std::string first = ScreenShot::NewGuid();
    const std::string second = ScreenShot::NewGuid();
    // Reseeding replays the sequence, so the first GUID comes back, whereas two draws in a row
    // differ.
    engine::Random::InitState(99);
    EXPECT_EQ(ScreenShot::NewGuid(), first);
    EXPECT_NE(first, second);
}

}  // namespace
