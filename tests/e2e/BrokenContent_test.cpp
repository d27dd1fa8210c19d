// Broken content files against the shipped game: one level or one template is damaged in a copy of
// the assets; the game still plays its levels and the log names the file and the place inside it once.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace {

using namespace gametest;

// Binary mode keeps the bytes as they are, so text that goes through here and Spit changes only
// where a test edits it. A file that cannot be opened comes back as empty text, which ReplaceFirst
// then reports as a missing match.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends; a game
// started afterwards reads the whole text.
void Spit(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The first `from` in the file becomes `to`; fails the test when the file has none.
void ReplaceFirst(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = Slurp(file);
    const std::size_t at = text.find(from);
    // ASSERT_NE returns from this function only. The file is then still unchanged and the caller
    // runs on, so a caller that must stop has to ask HasFatalFailure().
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    Spit(file, text);
}

// Empty text gives no lines, and a final newline adds no empty line after it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts lines, not occurrences: a line that holds the needle twice still counts once.
std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& needle) {
    std::size_t n = 0;
    for (const std::string& line : lines)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

// A private copy of the shipped assets (about 1.5 MB) for one test to break.
fs::path CopyOfAssets(const fs::path& dir) {
    const fs::path assets = dir / "assets";
    // The target does not exist yet, so the contents of the shipped folder land directly in it and
    // Resources/ sits right below. A failed copy throws, which fails the test.
    fs::copy(CROWDBUS_ASSETS_DIR, assets, fs::copy_options::recursive);
    return assets;
}

// One kind of damage and the log line it must cause. The name becomes both part of a folder name
// and the test's name suffix, so it has to be unique and made of letters, digits or underscores.
struct BrokenCase {
    const char* name;
    const char* file;  // under Resources/
    // Gets the full path of the file inside the private copy and damages it in place.
    std::function<void(const fs::path&)> breakIt;
    const char* line;   // the one error: file, JSON pointer and what is wrong
    bool levelLeftOut;  // the file is a level, which the game skips
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<BrokenCase>& Cases() {
    // Builds a breaker that swaps the number as raw JSON text, so a spelling such as 1e400 reaches
    // the game's parser untouched. The inner lambda keeps only the pointer, which stays valid
    // because the callers pass string literals.
    const auto length = [](const char* value) {
        return [value](const fs::path& file) {
            ReplaceFirst(file, "\"LevelLength\": 210.0", std::string("\"LevelLength\": ") + value);
        };
    };
    // The lengths fail at different stages. 1e400 is beyond a double (about 1.8e308), so the
    // parser itself gives up; 1e39 fits a double but not a float (about 3.4e38), so it parses and
    // must be caught by the range check. 0 tests the open lower end of (0, 10000], while a width
    // may be 0 and so needs -1 to fail. The expected texts quote the shipped values' places, so
    // moving a field in the assets means changing the pointer here.
    static const std::vector<BrokenCase> cases{
        {"LengthTheParserCannotHold", "Levels/Level01.json", length("1e400"),
         "Level01.json at /LevelLength: number overflow parsing '1e400'", true},
        {"LengthPastAFloat", "Levels/Level01.json", length("1e39"),
         "Level01.json at /LevelLength: 1e+39 is outside (0, 10000]", true},
        {"LengthOfABillion", "Levels/Level01.json", length("1e9"),
         "Level01.json at /LevelLength: 1e+09 is outside (0, 10000]", true},
        {"ZeroLength", "Levels/Level01.json", length("0"),
         "Level01.json at /LevelLength: 0 is outside (0, 10000]", true},
        {"NegativeLength", "Levels/Level01.json", length("-5"),
         "Level01.json at /LevelLength: -5 is outside (0, 10000]", true},
        {"NegativeWidth", "Levels/Level01.json",
         [](const fs::path& file) { ReplaceFirst(file, "\"LevelWidth\": 5.0", "\"LevelWidth\": -1"); },
         "Level01.json at /LevelWidth: -1 is outside [0, 100]", true},
        {"TenThousandPlacedObjects", "Levels/Level01.json",
         [](const fs::path& file) {
             nlohmann::json level = nlohmann::json::parse(Slurp(file));
             // A copy, not a reference: the next statement replaces the array this entry came
             // from.
             const nlohmann::json entry = level["Spawnables"][0];
             level["Spawnables"] = nlohmann::json::array();
             // Each entry is a valid one from the level itself, so the number of entries is the
             // only thing wrong: 10000 against a limit of 2000.
             for (int i = 0; i < 10000; ++i) level["Spawnables"].push_back(entry);
             Spit(file, level.dump(1));
         },
         "Level01.json at /Spawnables: 10000 entries, more than the 2000 allowed", true},
        {"GateTemplateNumberTheParserCannotHold", "Prefabs/Gate.json",
         [](const fs::path& file) { ReplaceFirst(file, "2.4,", "1e400,"); },
         "Gate.json at /components/1/size/0: number overflow parsing '1e400'", false},
        {"CrowdOfATrillion", "Prefabs/PassengerGroup.json",
         [](const fs::path& file) { ReplaceFirst(file, "\"max\": 12", "\"max\": 1e12"); },
         "PassengerGroup.json at /components/0/range/max: 1e+12 is outside [0, 10000]", false},
    };
    return cases;
}

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, TheGamePlaysTheRestAndNamesTheFileAndPlaceOnce) {
    const BrokenCase& c = GetParam();
    const fs::path dir = FreshDir(std::string("broken-") + c.name);
    const fs::path assets = CopyOfAssets(dir);
    c.breakIt(assets / "Resources" / c.file);
    // A fatal failure inside breakIt does not end this test by itself. Going on would run the game
    // on undamaged assets and bury the real cause under misleading failures.
    if (HasFatalFailure()) return;
    const fs::path data = dir / "data";

    const Result result = RunGame({"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--assets",
                                   assets.string(), "--data-dir", data.string()},
                                  {}, 120);
    ASSERT_FALSE(result.timedOut) << "the game hung";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> out = Lines(result.out);
    // The number is the place in the order of play, not the one in the file name: "level 1" is
    // expected even when Level01.json is left out.
    EXPECT_EQ(CountContaining(out, "level 1: boarded "), 1u) << result.out;
    EXPECT_EQ(CountContaining(out, "level 2: boarded "), 1u) << result.out;

    const std::vector<std::string> log = Lines(ReadText(data / "crowdbus.log"));
    const std::string fileName = fs::path(c.file).filename().string();
    EXPECT_EQ(CountContaining(log, c.line), 1u) << ReadText(data / "crowdbus.log");
    // Stricter than the check above, since no other line may mention the file at all. The notice
    // that a level is left out does not count here, because it says "Levels/Level01" without
    // ".json".
    EXPECT_EQ(CountContaining(log, fileName), 1u) << "blamed once, in its own file\n"
                                                  << ReadText(data / "crowdbus.log");
    // Together with the two counts above, this rules out follow-up errors that blame some other
    // file for the same damage.
    EXPECT_EQ(CountContaining(log, "[error]"), 1u) << ReadText(data / "crowdbus.log");
    const std::string level = "Levels/" + fs::path(c.file).stem().string();
    EXPECT_EQ(CountContaining(log, level + " has errors and is left out"), c.levelLeftOut ? 1u : 0u)
        << ReadText(data / "crowdbus.log");
    fs::remove_all(dir);
}

// The generator turns the case name into the suffix, as in
// Campaign/BrokenContent.TheGamePlaysTheRestAndNamesTheFileAndPlaceOnce/ZeroLength, so one kind of
// damage can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Campaign, BrokenContent, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same in a window: with the first level broken the game boots past it into a playable level.
TEST(BrokenContentWindow, WithTheFirstLevelBrokenTheWindowShowsTheNextLevel) {
    // Declared before the game so that it is destroyed after it; the display must outlive the
    // process drawing on it.
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path dir = FreshDir("broken-window");
    const fs::path assets = CopyOfAssets(dir);
    ReplaceFirst(assets / "Resources/Levels/Level01.json", "\"LevelLength\": 210.0",
                 "\"LevelLength\": 1e400");
    const fs::path data = dir / "data";
    GameProcess game({"--assets", assets.string(), "--data-dir", data.string()}, display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game.Pid())) << game.Err();

    // The splash card goes first.
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "SplashScreen: closed", 20));
    // Past the loading bar the level is drawn: road, bus and panels, not one flat colour.
    const Image shot = WaitingLevelShot(display);
    // The assertion below leaves the test, so the picture its message names has to be saved first,
    // from whatever the window shows.
    if (shot.Empty()) SavePng(ArtefactPath("e2e_broken_first_level.png"), display.WindowShot());
    ASSERT_FALSE(shot.Empty()) << "no level in view: e2e_broken_first_level.png";
    SavePng(ArtefactPath("e2e_broken_first_level.png"), shot);
    std::map<std::uint32_t, int> colours;
    for (int y = 0; y < shot.height; y += 4)
        for (int x = 0; x < shot.width; x += 4) {
            const Rgb p = shot.At(x, y);
            // Packs the channels into one key, so (1, 2, 3) becomes 0x010203. Reading every fourth
            // pixel both ways looks at about one in sixteen, which is plenty for counting distinct
            // colours.
            ++colours[(p.r << 16) | (p.g << 8) | p.b];
        }
    EXPECT_GT(colours.size(), 50u) << "a flat or nearly flat window";

    // The game was given no frame or level limit, so closing the window is what ends it. The log
    // is read only after the exit, when nothing more can be added to it.
    display.CloseWindow();
    const Result result = game.Wait(20);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> log = Lines(ReadText(data / "crowdbus.log"));
    EXPECT_EQ(CountContaining(log, "Level01.json at /LevelLength: number overflow parsing '1e400'"), 1u)
        << ReadText(data / "crowdbus.log");
    EXPECT_EQ(CountContaining(log, "[error]"), 1u) << ReadText(data / "crowdbus.log");
    fs::remove_all(dir);
}

}  // namespace
