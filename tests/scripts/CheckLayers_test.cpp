/*
 * Runs the include checker script on small source trees written to disk and compares its exit code
 * and output with what the layer table allows. RunCheck writes a Tree into a fresh folder, starts
 * the script there and returns an Outcome. The tests begin with CleanFiles and kTable, which pass
 * together, and add one bad file or one bad table line, so a failure can be traced to that change.
 * Exit code 0 means clean, 1 a forbidden include and 2 a table that was rejected. The last test
 * runs the script on the project's own sources.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// A small tree of its own: a table and sources, each file with the includes it holds.
struct Tree {
    std::string table;
    std::map<std::string, std::string> files;  // path under src/ -> contents
};

struct Outcome {
    // Stays -1 if the script couldn't be started or didn't exit normally, which matches none of
    // the expected codes.
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output, one entry a line
};

// A line gives a folder, its kind and the folders it may include; those after the bar are open to
// its sources but not its headers. Folders are listed lowest first. Leave for a folder doesn't
// cover those inside it: top may include low, yet not low/back. The except line opens low/extra to
// a single file of low.
const std::string kTable =
    "low        engine:\n"
    "low/back   backend: low\n"
    "low/extra  engine: low\n"
    "mid        framework: low | low/extra\n"
    "top        game: mid low\n"
    "top/high   game: top\n"
    "except low/Special.cpp: low/extra\n"
    "main       main: | top low/back\n";

// The name becomes part of the folder's name, so give each run its own.
Outcome RunCheck(const Tree& tree, const std::string& name) {
    const fs::path root = gametest::FreshDir("check_layers_" + name);
    for (const auto& [path, text] : tree.files) {
        const fs::path file = root / "src" / path;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the script reads it.
        std::ofstream(file) << text;
    }
    std::ofstream(root / "layers.txt") << tree.table;
    // Standard error is dropped, so the lines hold just what the script reports on standard
    // output.
    const std::string command = "python3 '" CROWDBUS_SOURCE_DIR "/scripts/check_layers.py' --src '" +
                                (root / "src").string() + "' --table '" + (root / "layers.txt").string() +
                                "' 2>/dev/null";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Output is gathered whole and split afterwards, since fgets can return part of a line longer
    // than the buffer.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
    return outcome;
}

// Sources that keep every rule of kTable.
std::map<std::string, std::string> CleanFiles() {
    // Some entries pass for a special reason: A.cpp also names its header relative to its own
    // folder, Special.cpp relies on the exception, M.cpp uses a folder open to sources alone, and
    // not/in/tree.h matches no file in the tree.
    return {
        {"low/A.h", "#pragma once\n#include <vector>\n"},
        {"low/A.cpp", "#include \"low/A.h\"\n#include \"A.h\"\n"},
        {"low/back/B.cpp", "#include \"low/A.h\"\n"},
        {"low/extra/E.h", "#include \"low/A.h\"\n"},
        {"low/Special.cpp", "#include \"low/extra/E.h\"\n"},
        {"mid/M.h", "#include \"low/A.h\"\n"},
        {"mid/M.cpp", "#include \"mid/M.h\"\n#include \"low/extra/E.h\"\n#include \"not/in/tree.h\"\n"},
        {"top/T.cpp", "#include \"mid/M.h\"\n#include \"low/A.h\"\n"},
        {"main.cpp", "#include \"top/T.h\"\n#include \"low/back/B.h\"\n"},
        {"top/T.h", "#pragma once\n"},
        {"top/high/H.h", "#include \"top/T.h\"\n"},
        {"low/back/B.h", "#pragma once\n"},
    };
}

TEST(CheckLayers, ACleanTreePassesSilently) {
    const Outcome outcome = RunCheck({kTable, CleanFiles()}, "clean");
    EXPECT_EQ(outcome.exitCode, 0);
    // front() is evaluated only when the expectation fails, and then there is at least one line.
    EXPECT_TRUE(outcome.lines.empty()) << outcome.lines.front();
}

struct Violation {
    const char* name;
    const char* file;  // added to the clean tree
    const char* contents;
    const char* expected;  // the one line the check prints
};

// gtest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const Violation& v, std::ostream* out) {
    *out << v.name;
}

class CheckLayersViolation : public ::testing::TestWithParam<Violation> {};

TEST_P(CheckLayersViolation, FailsWithOneLineNamingFileFoldersAndRule) {
    const Violation& v = GetParam();
    Tree tree{kTable, CleanFiles()};
    // A path already in the clean tree would be replaced, not added to.
    tree.files[v.file] = v.contents;
    const Outcome outcome = RunCheck(tree, v.name);
    EXPECT_EQ(outcome.exitCode, 1);
    // Stops here on any other count, because the next line reads the first entry.
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_EQ(outcome.lines[0], v.expected);
}

// The case names also serve as gtest parameter names, which allow only letters, digits and
// underscores, and as folder names. The first case puts its include after a blank line to show
// that the reported number counts each line of the file.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckLayersViolation,
    ::testing::Values(
        Violation{"upward", "low/Up.cpp", "#include <string>\n\n#include \"mid/M.h\"\n",
                  "src/low/Up.cpp:3: low -> mid: not allowed (low may include: nothing)"},
        Violation{"backend", "top/Window.cpp", "#include \"low/back/B.h\"\n",
                  "src/top/Window.cpp:1: top -> low/back: not allowed (top may include: low mid)"},
        Violation{
            "private_in_header", "mid/Leak.h", "#pragma once\n#include \"low/extra/E.h\"\n",
            "src/mid/Leak.h:2: mid -> low/extra: only the sources of mid may include low/extra, not its "
            "headers"},
        Violation{"relative", "low/extra/Rel.cpp", "#include \"../../mid/M.h\"\n",
                  "src/low/extra/Rel.cpp:1: low/extra -> mid: not allowed (low/extra may include: low)"},
        Violation{"exception_is_one_file", "low/Other.cpp", "#include \"low/extra/E.h\"\n",
                  "src/low/Other.cpp:1: low -> low/extra: not allowed (low may include: nothing)"},
        // The game's folders hold one another to their order as the platform's do.
        Violation{"game_upward", "top/Up.cpp", "#include \"top/high/H.h\"\n",
                  "src/top/Up.cpp:1: top -> top/high: not allowed (top may include: low mid)"},
        Violation{"unknown_folder", "stray/S.cpp", "#include \"low/A.h\"\n",
                  "src/stray/S.cpp:1: stray -> ?: the folder is not in the layer table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckLayers, ReportsEveryViolationNotOnlyTheFirst) {
    Tree tree{kTable, CleanFiles()};
    // Two forbidden includes in one file must give two lines, in the order they stand in the file.
    tree.files["low/Two.cpp"] = "#include \"mid/M.h\"\n#include \"top/T.h\"\n";
    const Outcome outcome = RunCheck(tree, "two");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{
                                 "src/low/Two.cpp:1: low -> mid: not allowed (low may include: nothing)",
                                 "src/low/Two.cpp:2: low -> top: not allowed (low may include: nothing)"}));
}

// The table itself may not turn the layers upside down, nor name folders it does not declare.
TEST(CheckLayers, RejectsATableThatBreaksTheKindsOrNamesUnknownFolders) {
    // Each case spoils the table while the sources stay clean. low += top breaks both the kinds
    // and the order, and the expected single line names the kinds. The last case brings a whole
    // table of its own that declares none of the clean tree's folders; still one line is expected,
    // about the table and not the files.
    const struct {
        const char* name;
        std::string table;
        const char* expected;
    } cases[] = {
        {"engine_on_game", kTable + "low += top\n", "'low' (engine) may not include 'top' (game)"},
        {"game_on_backend", kTable + "top += low/back\n",
         "'top' (game) may not include 'low/back' (backend)"},
        {"undeclared", kTable + "mid += nowhere\n",
         "'mid' names 'nowhere', which the table does not declare"},
        {"unreadable", kTable + "what is this\n", "cannot read 'what is this'"},
        // Lowest first: a line naming a folder declared below it would let the two include each
        // other, in the platform as in the game.
        {"names_below", kTable + "low += low/extra\n", "'low' names 'low/extra', which is declared below it"},
        {"game_circle", kTable + "top += top/high\n", "'top' names 'top/high', which is declared below it"},
        {"declared_below", "a engine: b\nb engine:\nmain main: | a\n",
         "'a' names 'b', which is declared below it"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunCheck({c.table, CleanFiles()}, std::string("table_") + c.name);
        EXPECT_EQ(outcome.exitCode, 2) << c.name;
        ASSERT_EQ(outcome.lines.size(), 1u) << c.name;
        EXPECT_NE(outcome.lines[0].find(c.expected), std::string::npos) << c.name << ": " << outcome.lines[0];
    }
}

// The project's own tree keeps its table.
TEST(CheckLayers, TheSourceTreeKeepsItsLayers) {
    // Without --src and --table the script uses its own defaults. Standard error is kept this
    // time, so a failing test shows the script's errors too.
    const std::string command = "python3 '" CROWDBUS_SOURCE_DIR "/scripts/check_layers.py' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
}

}  // namespace
