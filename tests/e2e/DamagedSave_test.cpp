// The game started on a data directory whose save is damaged, the way a player's phone may hold
// one: it plays on, says once what was wrong, and keeps every value that was not damaged.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/GameProcess.h"

namespace {

using namespace gametest;
using Json = nlohmann::json;

const std::vector<std::string> kOneLevel = {"--headless", "--autoplay", "--levels", "1", "--seed", "1"};

std::vector<std::string> OneLevelIn(const fs::path& data) {
    std::vector<std::string> args = kOneLevel;
    args.insert(args.end(), {"--data-dir", data.string()});
    return args;
}

// The store's file as written by the game ("values" of one key each, typed).
std::string StoreText(const std::string& values) {
    return R"({"format": "crowdbus-kvstore", "version": 1, "values": {)" + values + "}}";
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> ErrorLines(const fs::path& data) {
    std::vector<std::string> errors;
    for (const std::string& line : LinesOf(ReadText(data / "crowdbus.log")))
        if (line.rfind("[error] ", 0) == 0) errors.push_back(line);
    return errors;
}

// The stored values after the run, as the game left them on disk.
Json StoredValues(const fs::path& data) {
    const Json root = Json::parse(ReadText(data / "prefs.json"), nullptr, false);
    if (root.is_discarded() || !root.contains("values")) return Json::object();
    return root["values"];
}

std::string Describe(const Result& result) {
    return "exit " + std::to_string(result.exitCode) + ", signal " + std::to_string(result.signal) +
           "\nstdout:\n" + result.out + "\nstderr:\n" + result.err;
}

bool IsLevelLine(const std::string& line) {
    if (line.rfind("level ", 0) != 0) return false;
    const std::size_t colon = line.find(": boarded ");
    if (colon == std::string::npos || colon == 6) return false;
    for (std::size_t i = 6; i < colon; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

bool IsSummary(const std::string& line) {
    return line.rfind("crowdbus: ", 0) == 0 && line.find(" frames, ") != std::string::npos &&
           line.find(", seed ") != std::string::npos;
}

// A run's standard output is the per-level lines and the summary, nothing else.
void ExpectOnlyResultLines(const std::string& out) {
    const std::vector<std::string> lines = LinesOf(out);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(IsLevelLine(lines[i])) << lines[i];
    EXPECT_TRUE(IsSummary(lines.back())) << lines.back();
}

TEST(DamagedSave, AMistypedEntryIsDroppedAloneAndTheOtherValuesPlayOn) {
    const fs::path data = FreshDir("mistyped");
    const std::string damaged =
        StoreText(R"("Level": {"type": "int", "value": "7"}, "Money": {"type": "int", "value": 500},)"
                  R"( "Length": {"type": "int", "value": 3}, "MusicEnable": {"type": "int", "value": 0})");
    WriteText(data / "prefs.json", damaged);

    const Result result = RunGame(OneLevelIn(data), {}, 60);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    ExpectOnlyResultLines(result.out);
    // The damaged level reads as the first, played with the kept upgrade.
    EXPECT_NE(result.out.find("level 1: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(Length 3, "), std::string::npos) << result.out;

    const std::vector<std::string> errors = ErrorLines(data);
    ASSERT_EQ(errors.size(), 1u) << ReadText(data / "crowdbus.log");
    EXPECT_NE(errors[0].find("value \"Level\" is not an integer"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("the other 3 entries are kept"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find((data / "prefs.json.damaged").string()), std::string::npos) << errors[0];
    EXPECT_NE(result.err.find(errors[0].substr(8)), std::string::npos) << "the error reaches standard error";

    const Json values = StoredValues(data);
    EXPECT_EQ(values["Length"]["value"], 3);
    EXPECT_EQ(values["MusicEnable"]["value"], 0);
    EXPECT_GT(values["Money"]["value"].get<int>(), 500);
    EXPECT_EQ(values["Level"]["type"], "int");
    EXPECT_EQ(values["Level"]["value"], 1);
    EXPECT_EQ(ReadText(data / "prefs.json.damaged"), damaged);
    fs::remove_all(data);
}

TEST(DamagedSave, ASecondDamagedFileLeavesBothDamagedCopies) {
    const fs::path data = FreshDir("twice");
    const std::string first =
        StoreText(R"("Level": {"type": "int", "value": "7"}, "Money": {"type": "int", "value": 40})");
    const std::string second = R"({"format": "crowdbus-kvstore", "version": 1, "values": {"Mon)";
    WriteText(data / "prefs.json", first);
    ASSERT_EQ(RunGame(OneLevelIn(data), {}, 60).exitCode, 0);
    WriteText(data / "prefs.json", second);
    const Result result = RunGame(OneLevelIn(data), {}, 60);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);

    EXPECT_EQ(ReadText(data / "prefs.json.damaged"), first);
    EXPECT_EQ(ReadText(data / "prefs.json.damaged.2"), second);
    const std::vector<std::string> errors = ErrorLines(data);
    ASSERT_EQ(errors.size(), 2u) << ReadText(data / "crowdbus.log");
    EXPECT_NE(errors[1].find("bad JSON"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find((data / "prefs.json.damaged.2").string()), std::string::npos) << errors[1];
    // The file set aside as a whole starts the game afresh, and the fresh progress is saved.
    EXPECT_EQ(StoredValues(data)["Level"]["value"], 1);
    fs::remove_all(data);
}

TEST(DamagedSave, StoredNumbersAtTheEdgesNeitherCrashNorWrap) {
    constexpr std::int64_t kMax = 2147483647;
    struct Case {
        const char* what;
        std::string values;
        const char* levelLine;  // the start of the per-level line
        const char* key;        // read back after the run
        std::int64_t afterwards;
    };
    const Case cases[] = {
        // Read as level 0 (the first); the key is not rewritten until the level advances.
        {"a negative level", R"("Level": {"type": "int", "value": -1})", "level 1: ", "Level", 1},
        {"the smallest level", R"("Level": {"type": "int", "value": -2147483648})", "level 1: ", "Level", 1},
        // The last level is played again and again instead of wrapping to a negative one.
        {"the last level", R"("Level": {"type": "int", "value": 2147483647})", "level 2147483648: ", "Level",
         kMax},
        {"money near the limit", R"("Money": {"type": "int", "value": 2147483600})", "level 1: ", "Money",
         kMax},
        // Capped, their prices and the level labels stop at the limit (a sanitizer build aborts
        // on any overflow on the way).
        {"upgrades and everything else at the int limit",
         R"("Length": {"type": "int", "value": 2147483647}, "Width": {"type": "int", "value": 2147483647},)"
         R"( "Income": {"type": "int", "value": 2147483647}, "Money": {"type": "int", "value": 2147483647},)"
         R"( "Level": {"type": "int", "value": 2147483647})",
         "level 2147483648: ", "Length", kMax},
        {"negative upgrade levels",
         R"("Length": {"type": "int", "value": -5}, "Width": {"type": "int", "value": -2147483648},)"
         R"( "Income": {"type": "int", "value": -30})",
         "level 1: ", "Income", -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = FreshDir("edges");
        WriteText(data / "prefs.json", StoreText(c.values));
        const Result result = RunGame(OneLevelIn(data), {}, 60);
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
        EXPECT_EQ(result.signal, 0);
        ExpectOnlyResultLines(result.out);
        EXPECT_EQ(result.out.rfind(c.levelLine, 0), 0u) << result.out;
        EXPECT_EQ(result.out.find("-> -"), std::string::npos) << "no negative balance: " << result.out;
        EXPECT_TRUE(ErrorLines(data).empty()) << ReadText(data / "crowdbus.log");
        EXPECT_EQ(StoredValues(data)[c.key]["value"], c.afterwards);
        fs::remove_all(data);
    }
}

TEST(DamagedSave, NegativeUpgradeLevelsPlayLikeAFreshStart) {
    const fs::path fresh = FreshDir("fresh");
    const fs::path damaged = FreshDir("negative-upgrades");
    WriteText(
        damaged / "prefs.json",
        StoreText(R"("Length": {"type": "int", "value": -5}, "Income": {"type": "int", "value": -30})"));
    const Result a = RunGame(OneLevelIn(fresh), {}, 60);
    const Result b = RunGame(OneLevelIn(damaged), {}, 60);
    ASSERT_EQ(a.exitCode, 0) << Describe(a);
    ASSERT_EQ(b.exitCode, 0) << Describe(b);
    // Same seed, same level: stations pay and purchases cost exactly as on a fresh install.
    EXPECT_EQ(b.out, a.out);
    fs::remove_all(fresh);
    fs::remove_all(damaged);
}

// Runs the game as an unprivileged user, for whom a mode-000 file cannot be read (root reads it).
Result RunGameAsNobody(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::vector<std::string> game = detail::GameArgv(args);
    argv.insert(argv.end(), game.begin(), game.end());
    const fs::path out = FreshDir("nobody-out");
    const pid_t pid = detail::Spawn(argv, {}, out / "stdout", out / "stderr");
    Result result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    result.out = ReadText(out / "stdout");
    result.err = ReadText(out / "stderr");
    fs::remove_all(out);
    return result;
}

// True when every folder above `path` lets others through, as the unprivileged game needs to reach
// the executable and the assets (a checkout under a private temporary folder does not).
bool OthersCanReach(const fs::path& path) {
    for (fs::path p = fs::absolute(path).parent_path(); !p.empty() && p != p.root_path();
         p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    }
    return true;
}

TEST(DamagedSave, AFileThatMayNotBeReadIsLeftAloneAndTheGamePlaysFromMemory) {
    const bool root = ::geteuid() == 0;
    if (root && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv";
    if (root && (!OthersCanReach(CROWDBUS_BINARY) || !OthersCanReach(fs::path(CROWDBUS_ASSETS_DIR) / "x")))
        GTEST_SKIP() << "running as root in a checkout that the unprivileged game cannot reach";
    const fs::path data = FreshDir("unreadable");
    const std::string saved =
        StoreText(R"("Level": {"type": "int", "value": 4}, "Money": {"type": "int", "value": 900})");
    WriteText(data / "prefs.json", saved);
    fs::permissions(data, fs::perms::all);  // the unprivileged game may write its log beside it
    fs::permissions(data / "prefs.json", fs::perms::none);

    const Result result = root ? RunGameAsNobody(OneLevelIn(data)) : RunGame(OneLevelIn(data), {}, 60);
    fs::permissions(data / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    ExpectOnlyResultLines(result.out);
    EXPECT_NE(result.out.find("level 1: "), std::string::npos)
        << "played from an empty store: " << result.out;

    const std::vector<std::string> errors = ErrorLines(data);
    ASSERT_EQ(errors.size(), 1u) << ReadText(data / "crowdbus.log");
    EXPECT_NE(errors[0].find("cannot be read (Permission denied)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("left where it is"), std::string::npos) << errors[0];
    // The player's progress in the file is untouched: not moved, not replaced.
    EXPECT_EQ(ReadText(data / "prefs.json"), saved);
    EXPECT_FALSE(fs::exists(data / "prefs.json.damaged"));
    EXPECT_FALSE(fs::exists(data / "prefs.json.tmp"));
    fs::remove_all(data);
}

TEST(DamagedSave, ADirectoryInThePlaceOfTheFileIsMovedAsideWhole) {
    const fs::path data = FreshDir("directory");
    fs::create_directories(data / "prefs.json" / "inside");
    WriteText(data / "prefs.json" / "inside" / "note.txt", "kept");
    const Result result = RunGame(OneLevelIn(data), {}, 60);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    const std::vector<std::string> errors = ErrorLines(data);
    ASSERT_EQ(errors.size(), 1u) << ReadText(data / "crowdbus.log");
    EXPECT_NE(errors[0].find("not a regular file"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadText(data / "prefs.json.damaged" / "inside" / "note.txt"), "kept");
    EXPECT_EQ(StoredValues(data)["Level"]["value"], 1);
    fs::remove_all(data);
}

TEST(GameOutput, StandardOutputHoldsOnlyTheLevelLinesAndTheSummary) {
    // Without --headless and without a display the game says so in an info line; a damaged save
    // adds an error line. Both belong to standard error and the log.
    const fs::path data = FreshDir("stdout");
    WriteText(data / "prefs.json", "not json");
    const Result result = RunGame({"--autoplay", "--levels", "2", "--seed", "1", "--data-dir", data.string()},
                                  {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 60);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    ExpectOnlyResultLines(result.out);
    EXPECT_EQ(LinesOf(result.out).size(), 3u) << result.out;
    EXPECT_NE(result.err.find("[info] Running headless"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[error] KeyValueStore"), std::string::npos) << result.err;
    EXPECT_NE(ReadText(data / "crowdbus.log").find("[info] Running headless"), std::string::npos);
    fs::remove_all(data);
}

TEST(GameOutput, ALogFileThatCannotBeOpenedIsWarnedAboutAndTheGamePlaysOn) {
    const fs::path data = FreshDir("nolog");
    fs::create_directories(data / "crowdbus.log");
    const Result result = RunGame(OneLevelIn(data), {}, 60);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    ExpectOnlyResultLines(result.out);
    EXPECT_NE(
        result.err.find("[warn] Log: cannot open the log file \"" + (data / "crowdbus.log").string() + "\""),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Is a directory"), std::string::npos) << result.err;
    EXPECT_EQ(StoredValues(data)["Level"]["value"], 1);
    fs::remove_all(data);
}

}  // namespace
