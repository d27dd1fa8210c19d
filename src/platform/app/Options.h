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
    // --autoplay careless: the bot steers without looking ahead instead of playing well
    bool carelessBot = false;
    int levels = -1;        // with --autoplay: stop after this many levels won and collected
    bool bench = false;     // --bench: headless autoplay that prints a table of per-level costs
    int windowWidth = 540;  // --window WxH, in screen points (portrait phone by default)
    int windowHeight = 960;
    bool windowSizeGiven = false;  // --window was on the command line
    std::string screenshot;        // --screenshot FILE: render, write the last frame as a PNG, exit
    bool fpsLog = false;           // --fps-log: a frame-rate line in the log every second (windowed)
    float renderScale = 0;         // --render-scale S: the 3D view's share of the screen's pixels each
                                   // way, 0.25 to 1; 0 lets the renderer choose
    // --ads on|off|fail-init|fail-load|fail-show: the desktop's test ads, or none, or one forced failure
    std::string ads = "on";
    double adLoadSeconds = 0.5;  // --ad-load-seconds S: how long a test ad takes to load
    double adCountdown = 5;      // --ad-countdown S: seconds before a test ad's close button appears
    bool events = false;         // --events: print the queued analytics events and exit
    std::string collector;       // --collector URL: where analytics batches are posted (none by default)
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace engine
