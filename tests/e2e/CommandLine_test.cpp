// The executable's command line as someone typing it meets it: what it prints, how it exits and
// what it leaves on disk.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

TEST(CommandLine, FramesWithAnEqualsSignRunThatManyFrames) {
    const fs::path data = FreshDir("frames-equals");
    // Every option that takes a value uses the --name=value spelling here; other tests pass the
    // value as a separate argument.
    const Result result =
        RunGame({"--headless", "--frames=10", "--seed=3", "--data-dir=" + data.string()}, {}, 60);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The program name directly before the number keeps a run of, say, 110 frames from matching.
    EXPECT_NE(result.out.find("crowdbus: 10 frames, "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(", seed 3"), std::string::npos) << result.out;
    // The data directory came from --data-dir=DIR: the log is there.
    EXPECT_TRUE(fs::is_regular_file(data / "crowdbus.log"));
    fs::remove_all(data);
}

TEST(CommandLine, VersionPrintsTheVersionAndExitsWithoutStartingTheGame) {
    // The data directory is a child that the test does not create, so finding it afterwards would
    // mean the game had begun to set itself up.
    const fs::path data = FreshDir("version") / "data";
    const Result result = RunGame({"--version", "--data-dir", data.string()}, {}, 30);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole output is compared, so any extra line on standard output fails the test.
    EXPECT_EQ(result.out, std::string("crowdbus ") + CROWDBUS_VERSION + "\n");
    EXPECT_FALSE(fs::exists(data));
    fs::remove_all(data.parent_path());
}

TEST(CommandLine, AMalformedOrUnknownOptionPrintsTheUsageAndExitsWithTwo) {
    // Each message is the part after the "crowdbus: " prefix. An unknown option is quoted as
    // typed, value included, while a bad frame count quotes the value alone.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=3"}, "unknown option '--bogus=3'"},
        {{"--headless=yes"}, "option --headless takes no value"},
        {{"--frames=ten"}, "--frames needs a whole number of frames, not 'ten'"},
        {{"--frames"}, "option --frames needs a value"},
        {{"--window=0x10"}, "--window needs a size like 540x960"},
    };
    for (const auto& c : cases) {
        const fs::path data = FreshDir("bad-option") / "data";
        std::vector<std::string> args = c.args;
        // The valid option goes in front so that the bad one stays last. With "--frames" there
        // must be nothing after it, or the next argument could be taken for its value.
        args.insert(args.begin(), {"--data-dir", data.string()});
        const Result result = RunGame(args, {}, 30);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find("crowdbus: " + c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Usage: crowdbus [options]"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--version"), std::string::npos) << result.err;
        // The complaint and the usage belong to standard error; standard output stays empty for
        // whoever pipes it.
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_FALSE(fs::exists(data)) << c.message;
        fs::remove_all(data.parent_path());
    }
}

TEST(CommandLine, AMistypedAssetsFolderExitsWithOneAndLeavesNoDataDirectory) {
    const fs::path root = FreshDir("mistyped-assets");
    const fs::path data = root / "data";
    // Lies inside a folder made for this test, where nothing creates it, so it is sure to be
    // missing.
    const std::string missing = (root / "asets").string();
    // The same mistake in both spellings of the options, which must end the same way.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--assets", missing, "--data-dir", data.string()},
          std::vector<std::string>{"--headless", "--assets=" + missing, "--data-dir=" + data.string()}}) {
        const Result result = RunGame(args, {}, 30);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        // Both streams are searched as one text, so the test does not fix which of them carries
        // the message.
        EXPECT_NE((result.out + result.err).find("The assets folder '" + missing + "' does not exist"),
                  std::string::npos)
            << result.out << result.err;
        // Checked after each run, so the second spelling also starts without a data directory.
        EXPECT_FALSE(fs::exists(data));
    }
    fs::remove_all(root);
}

TEST(CommandLine, AMistypedAssetsFolderLeavesAnExistingDataDirectoryAsItWas) {
    const fs::path data = FreshDir("mistyped-assets-damaged");
    // Cut off in the middle of a value, so a game that did read it would treat it as damaged and
    // move it aside.
    const std::string damaged = "{\"format\": \"crowdbus-kvstore\", \"values\": {\"Level\": ";
    std::ofstream(data / "prefs.json") << damaged;
    const Result result = RunGame(
        {"--headless", "--assets=" + (data / "asets").string(), "--data-dir=" + data.string()}, {}, 30);
    // The missing assets folder has to end the run before the save is opened; the checks below
    // depend on that order.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Not read, so not moved aside as damaged; no log either.
    EXPECT_EQ(ReadText(data / "prefs.json"), damaged);
    EXPECT_FALSE(fs::exists(data / "prefs.json.damaged"));
    EXPECT_FALSE(fs::exists(data / "crowdbus.log"));
    fs::remove_all(data);
}

// Root may write anywhere it has a path to, so the unwritable places are ones no one can write:
// a folder that is not there, and a "folder" that is a file.
TEST(CommandLine, AScreenshotThatCannotBeWrittenSaysWhy) {
    // The runs below leave out --headless, so the game needs a display to open a window and have a
    // picture to save.
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path root = FreshDir("screenshot-unwritable");
    // A regular file used as a path component makes the system answer "Not a directory", unlike a
    // missing folder.
    std::ofstream(root / "plain-file") << "not a folder";
    // The reasons are the system's own error texts, which the game is expected to pass on word for
    // word.
    const struct {
        fs::path target;
        std::string reason;
    } cases[] = {
        {root / "no" / "such" / "folder" / "shot.png", "No such file or directory"},
        {root / "plain-file" / "shot.png", "Not a directory"},
    };
    for (const auto& c : cases) {
        const fs::path data = FreshDir("screenshot-data");
        const Result result = RunGame({"--window", "270x480", "--frames", "5", "--screenshot",
                                       c.target.string(), "--data-dir", data.string()},
                                      display.GameEnv(), 60);
        // The frames themselves run normally; the failed screenshot alone must turn the exit code
        // into 1.
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const std::string expected =
            "Screenshot '" + c.target.string() + "' could not be written: " + c.reason;
        EXPECT_NE(ReadText(data / "crowdbus.log").find(expected), std::string::npos)
            << ReadText(data / "crowdbus.log");
        // Someone at a terminal must see the same sentence as the log holds, on either stream.
        EXPECT_NE((result.out + result.err).find(expected), std::string::npos) << result.err;
        EXPECT_EQ(ReadText(data / "crowdbus.log").find("Screenshot written"), std::string::npos);
        // Does not throw for the path below plain-file: the standard library reports a "Not a
        // directory" answer as a file that does not exist.
        EXPECT_FALSE(fs::exists(c.target));
        fs::remove_all(data);
    }
    fs::remove_all(root);
}

}  // namespace
