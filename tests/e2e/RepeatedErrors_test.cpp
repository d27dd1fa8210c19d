// A content mistake that the game meets every frame: the log says so once and then counts it,
// instead of writing the same line a thousand times.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// N of a line ending in " (repeated N times)", N written with thousands separators; -1 otherwise.
int CountIn(const std::string& line) {
    const std::string open = " (repeated ", close = " times)";
    const std::size_t at = line.rfind(open);
    if (at == std::string::npos || line.size() < close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
        return -1;
    }
    const std::string number = line.substr(at + open.size(), line.size() - close.size() - at - open.size());
    std::string digits;
    for (const char c : number) {
        if (c == ',') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        digits += c;
    }
    if (digits.empty() || digits.size() > 9) return -1;
    // Written back with a comma before every third digit from the right, it must read the same.
    std::string grouped = digits;
    for (std::size_t i = grouped.size(); i > 3; i -= 3) grouped.insert(i - 3, 1, ',');
    return grouped == number ? std::stoi(digits) : -1;
}

TEST(RepeatedErrors, AMistakeMetEveryFrameIsWrittenOnceAndThenCounted) {
    // The first level authored without a width: the bus cannot steer, and every steering frame
    // says so.
    const fs::path assets = FreshDir("assets") / "assets";
    fs::copy(CROWDBUS_ASSETS_DIR, assets, fs::copy_options::recursive);
    const fs::path level = assets / "Resources" / "Levels" / "Level01.json";
    std::string text = ReadText(level);
    const std::string width = "\"LevelWidth\": 5.0,";
    ASSERT_NE(text.find(width), std::string::npos) << "the first level changed its width; update this test";
    text.replace(text.find(width), width.size(), "\"LevelWidth\": 0.0,");
    std::ofstream(level, std::ios::binary | std::ios::trunc) << text;

    const fs::path data = FreshDir("repeats");
    const Result result = RunGame({"--assets", assets.string(), "--headless", "--autoplay", "--levels", "1",
                                   "--seed", "1", "--data-dir", data.string()},
                                  {}, 60);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::string message = "[error] Player cannot move because SetMaxXPosition has never been called";
    for (const auto& [where, written] :
         {std::pair{"log file", ReadText(data / "crowdbus.log")}, std::pair{"standard error", result.err}}) {
        SCOPED_TRACE(where);
        std::vector<std::string> mentions;
        for (const std::string& line : LinesOf(written))
            if (line.rfind(message, 0) == 0) mentions.push_back(line);
        // Once as it came, once with its count at the end of the run (a headless level takes
        // well under the 10 s after which a count is written in between).
        ASSERT_EQ(mentions.size(), 2u) << written.substr(0, 2000);
        EXPECT_EQ(mentions[0].find("(repeated"), std::string::npos) << mentions[0];
        const int count = CountIn(mentions[1]);
        EXPECT_GT(count, 100) << mentions[1] << ": the level steers for many frames";
        EXPECT_LT(LinesOf(written).size(), 20u);
    }
    fs::remove_all(assets.parent_path());
    fs::remove_all(data);
}

}  // namespace
