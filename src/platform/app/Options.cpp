/*
 * Turns the command line into an options record, or into a message that says what is wrong with
 * it. ParseOptions makes one pass from left to right, splits "--name=value", and hands values to
 * small parsers that accept a text only as a whole. It stops at the first error, with the options
 * read so far already set, so a caller has to look at the error before using them. When an option
 * with a value is repeated, the later value wins.
 */
#include "platform/app/Options.h"

#include <charconv>
#include <optional>

namespace engine {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    // The whole text has to be the number: "10x", " 5" and "+5" are refused, and so is a value too
    // large for T. The output can be written even when the result is false ("10x" stores 10), so
    // callers must not use it after a failure.
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "540x960": two whole numbers from 1 to 16384 joined by an x.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The first x splits the text, so "540x960x2" fails on its second part, "960x2". The outputs
    // are written only after both numbers have passed.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

// A number of seconds from 0 to 600 ("0.25", "3").
bool ParseSeconds(const std::string& text, double& out) {
    double v = 0;
    // Written as a negated range because from_chars accepts "nan", which fails each comparison and
    // is refused this way.
    if (!ParseNumber(text, v) || !(v >= 0 && v <= 600)) return false;
    out = v;
    return true;
}

}  // namespace

std::string UsageText() {
    // Plain text: the defaults and ranges quoted here repeat what the code applies, such as the 0
    // to 600 seconds of ParseSeconds or main's 20 bench levels, so a change there has to be made
    // here too.
    return "Usage: crowdbus [options]   (an option's value may also follow '=': --frames=10)\n"
           "  --headless        run without a window (fixed 1/60 s frames)\n"
           "  --frames N        stop after N frames\n"
           "  --seed S          seed of the game's random generator (default 1)\n"
           "  --data-dir DIR    where saves and logs go (default $XDG_DATA_HOME/Crowdbus)\n"
           "  --assets DIR      where the game's content is (default: the built-in assets folder)\n"
           "  --autoplay [BOT]  a bot plays the game (with --headless: the demo); BOT is good\n"
           "                    (the default) or careless, which steers without looking ahead\n"
           "  --levels N        with --autoplay: stop after N levels won and collected\n"
           "  --bench           headless autoplay (20 levels unless --levels) that prints each\n"
           "                    level's real-time factor, frame times, allocations and build time\n"
           "  --window WxH      window size in screen points (default 540x960)\n"
           "  --screenshot FILE render --frames N frames (default 60), write the last as a PNG and\n"
           "                    exit; without a display it renders offscreen\n"
           "  --fps-log         windowed: log frames per second, frame times and the game's\n"
           "                    state once a second\n"
           "  --render-scale S  draw the 3D view at S (0.25 to 1) of the screen's resolution each\n"
           "                    way and scale it up; the interface stays sharp (default: 1, or\n"
           "                    0.5 on a software renderer)\n"
           "  --ads MODE        test ads: on (default), off, fail-init, fail-load or fail-show\n"
           "  --ad-load-seconds S  how long a test ad takes to load (default 0.5)\n"
           "  --ad-countdown S  seconds before a test ad can be closed (default 5)\n"
           "  --events          print the analytics events waiting to be sent, and exit\n"
           "  --collector URL   post analytics events to URL/events (http or https)\n"
           "  --version         print the game's version and exit\n"
           "  --help            show this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is "--name value" in one argument.
        std::string arg = args[i];
        std::optional<std::string> attached;
        // Split at the first equals sign, so "--data-dir=a=b" has the value "a=b". "--frames="
        // counts as having a value, an empty one, which the number parser then refuses.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // Gives the attached value if there is one, else takes the next argument and moves i past
        // it, so the loop does not read it as an option. That argument is taken whatever it looks
        // like: "--data-dir --headless" names a folder.
        auto value = [&](std::string& out) {
            if (attached) {
                out = *attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                result.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // A new option without a value has to be added here too, or a value attached to it would
        // be ignored without a message.
        const bool isFlag = arg == "--help" || arg == "-h" || arg == "--version" || arg == "--headless" ||
                            arg == "--bench" || arg == "--fps-log" || arg == "--events";
        if (isFlag && attached) {
            result.error = "option " + arg + " takes no value";
            return result;
        }
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            if (!value(text)) return result;
            // A negative count parses as a number and needs its own test; main reads a negative
            // value as "not given".
            if (!ParseNumber(text, o.frames) || o.frames < 0) {
                result.error = "--frames needs a whole number of frames, not '" + text + "'";
                return result;
            }
        } else if (arg == "--seed") {
            if (!value(text)) return result;
            if (!ParseNumber(text, o.seed)) {
                result.error = "--seed needs a whole number from 0 to 4294967295, not '" + text + "'";
                return result;
            }
        } else if (arg == "--autoplay") {
            o.autoplay = true;
            // The bot's name is optional: a following "good" or "careless" is it, anything else is
            // the next option.
            if (!attached && i + 1 < args.size() && (args[i + 1] == "good" || args[i + 1] == "careless"))
                attached = args[++i];
            if (attached) {
                if (*attached != "good" && *attached != "careless") {
                    result.error = "--autoplay takes good or careless, not '" + *attached + "'";
                    return result;
                }
                // Set only when a name was given, so a later plain --autoplay keeps an earlier
                // choice.
                o.carelessBot = *attached == "careless";
            }
        } else if (arg == "--events") {
            o.events = true;
        } else if (arg == "--collector") {
            if (!value(o.collector)) return result;
            if (!o.collector.starts_with("http://") && !o.collector.starts_with("https://")) {
                result.error = "--collector needs an http:// or https:// address, not '" + o.collector + "'";
                return result;
            }
        } else if (arg == "--ads") {
            if (!value(o.ads)) return result;
            // InstallServices compares these same words, so a new mode has to be added in both
            // places.
            if (o.ads != "on" && o.ads != "off" && o.ads != "fail-init" && o.ads != "fail-load" &&
                o.ads != "fail-show") {
                result.error = "--ads needs on, off, fail-init, fail-load or fail-show, not '" + o.ads + "'";
                return result;
            }
        } else if (arg == "--ad-load-seconds" || arg == "--ad-countdown") {
            if (!value(text)) return result;
            double seconds = 0;
            if (!ParseSeconds(text, seconds)) {
                result.error = arg;
                result.error += " needs a number of seconds from 0 to 600, not '" + text + "'";
                return result;
            }
            (arg == "--ad-countdown" ? o.adCountdown : o.adLoadSeconds) = seconds;
        } else if (arg == "--bench") {
            // Implies the other two, whatever their place on the command line.
            o.bench = true;
            o.autoplay = true;
            o.headless = true;
        } else if (arg == "--levels") {
            if (!value(text)) return result;
            if (!ParseNumber(text, o.levels) || o.levels < 1) {
                result.error = "--levels needs a whole number of levels from 1, not '" + text + "'";
                return result;
            }
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return result;
            // Reached with "--data-dir=": main takes an empty folder for "not given", so without
            // this test the default would be used in silence. --assets is refused for the same
            // reason.
            if (o.dataDir.empty()) {
                result.error = "--data-dir needs a folder";
                return result;
            }
        } else if (arg == "--assets") {
            if (!value(o.assetsDir)) return result;
            if (o.assetsDir.empty()) {
                result.error = "--assets needs a folder";
                return result;
            }
        } else if (arg == "--window") {
            if (!value(text)) return result;
            if (!ParseSize(text, o.windowWidth, o.windowHeight)) {
                result.error = "--window needs a size like 540x960 (1 to 16384 each way), not '" + text + "'";
                return result;
            }
            // Records that the size was asked for, so that a build without a window can refuse it.
            o.windowSizeGiven = true;
        } else if (arg == "--fps-log") {
            o.fpsLog = true;
        } else if (arg == "--render-scale") {
            if (!value(text)) return result;
            // The negated range also refuses "nan".
            if (!ParseNumber(text, o.renderScale) || !(o.renderScale >= 0.25f && o.renderScale <= 1.0f)) {
                result.error = "--render-scale needs a number from 0.25 to 1, not '" + text + "'";
                // The parser may have stored the refused number already, so it is cleared.
                o.renderScale = 0;
                return result;
            }
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) return result;
            if (o.screenshot.empty()) {
                result.error = "--screenshot needs a file name";
                return result;
            }
        } else {
            // Shows the argument as typed, including any "=value" that was split off.
            result.error = "unknown option '" + args[i] + "'";
            return result;
        }
    }
    // Tested after the loop, because the two options may come in either order. --bench sets
    // headless too, so the message names the option that was really given.
    if (!o.screenshot.empty() && o.headless) {
        result.error = o.bench ? "--screenshot renders frames and cannot be used with --bench"
                               : "--screenshot renders frames and cannot be used with --headless";
        return result;
    }
    return result;
}

}  // namespace engine
