#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "WindowTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the game with the arguments under the offscreen video driver; returns its exit status.
int RunGame(const std::string& args, const fs::path& dataDir) {
    const std::string command = "SDL_VIDEODRIVER=offscreen '" + std::string(CROWDBUS_BINARY) +
                                "' --assets '" + CROWDBUS_ASSETS_DIR + "' --data-dir '" + dataDir.string() +
                                "' " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PngSize {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
};

PngSize ReadPngHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    PngSize s;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || std::memcmp(h, signature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return s;
    s.valid = true;
    s.width =
        (std::uint32_t{h[16]} << 24) | (std::uint32_t{h[17]} << 16) | (std::uint32_t{h[18]} << 8) | h[19];
    s.height =
        (std::uint32_t{h[20]} << 24) | (std::uint32_t{h[21]} << 16) | (std::uint32_t{h[22]} << 8) | h[23];
    return s;
}

class Executable : public ::testing::Test {
protected:
    Executable() : dir(fs::temp_directory_path() / ("crowdbus_window_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    // For the runs that draw: without any GL ES 3 context they cannot.
    static bool CannotDraw() { return !windowtest::NoGlEs3Reason().empty(); }
    ~Executable() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(Executable, ScreenshotOptionWritesAPngOfTheWindowSize) {
    if (CannotDraw()) GTEST_SKIP() << windowtest::NoGlEs3Reason();
    const fs::path png = dir / "shot.png";
    ASSERT_EQ(RunGame("--window 270x480 --frames 5 --screenshot '" + png.string() + "'", dir / "data"), 0);
    const PngSize size = ReadPngHeader(png);
    ASSERT_TRUE(size.valid);
    EXPECT_EQ(size.width, 270u);
    EXPECT_EQ(size.height, 480u);
    std::error_code ec;
    fs::copy_file(png, windowtest::ArtefactPath("window_game.png"), fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
}

TEST_F(Executable, ScreenshotIntoAMissingFolderFails) {
    // Without GL the run fails for another reason and would prove nothing.
    if (CannotDraw()) GTEST_SKIP() << windowtest::NoGlEs3Reason();
    EXPECT_EQ(
        RunGame("--frames 2 --screenshot '" + (dir / "no/such/folder/shot.png").string() + "'", dir / "data"),
        1);
}

// Nobody can close an offscreen window, so it normally stops after 600 frames; the demo there
// runs until its level is collected (a level takes far longer than 600 frames).
TEST_F(Executable, AutoplayInAnOffscreenWindowPlaysItsLevelsToTheEnd) {
    if (CannotDraw()) GTEST_SKIP() << windowtest::NoGlEs3Reason();
    EXPECT_EQ(RunGame("--window 270x480 --autoplay --levels 1", dir / "data"), 0);
    std::ifstream prefs(dir / "data" / "prefs.json");
    const nlohmann::json stored = nlohmann::json::parse(prefs, nullptr, false);
    ASSERT_TRUE(stored.is_object());
    // The first level won and collected: the next one is stored.
    EXPECT_EQ(stored["values"]["Level"].value("value", -1), 1) << stored.dump();
}

TEST_F(Executable, BadWindowOptionsExitWithTwo) {
    EXPECT_EQ(RunGame("--window 0x10", dir / "data"), 2);
    EXPECT_EQ(RunGame("--headless --screenshot x.png", dir / "data"), 2);
    EXPECT_EQ(RunGame("--screenshot", dir / "data"), 2);
}

}  // namespace
