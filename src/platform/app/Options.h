#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The executable's command line. An option that takes a value reads it from the next argument
// or after an equals sign ("--frames 10" or "--frames=10").
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;      // --version: print "crowdbus <version>" and exit
    std::int64_t frames = -1;  // -1: until the game ends (windowed) or the default demo length
    std::uint32_t seed = 1;
    std::string dataDir;
    std::string assetsDir;
    bool autoplay = false;  // a bot plays through the real panels and buttons
    int levels = -1;        // with --autoplay: stop after this many levels won and collected
    bool bench = false;     // --bench: headless autoplay that prints a table of per-level costs
    int windowWidth = 540;  // --window WxH, in screen points (portrait phone by default)
    int windowHeight = 960;
    bool windowSizeGiven = false;  // --window was on the command line
    std::string screenshot;        // --screenshot FILE: render, write the last frame as a PNG, exit
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace engine
