// A game in a window on its own virtual display, on its own data folder: started by the test,
// stopped and its folder removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "support/GameProcess.h"
#include "support/ScreenRegions.h"

namespace gametest {

class WindowedGameTest : public ::testing::Test {
protected:
    // A fresh data folder `name`, holding `prefs` as its store when that is not empty, and the game
    // started on it with `extra` arguments, its window found.
    void Launch(const std::string& name, const std::vector<std::string>& extra = {},
                const std::string& prefs = "") {
        ASSERT_TRUE(display.Ok()) << display.Error();
        data = FreshDir(name);
        if (!prefs.empty()) std::ofstream(data / "prefs.json") << prefs;
        std::vector<std::string> args{"--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        game = std::make_unique<GameProcess>(args, display.GameEnv());
        ASSERT_TRUE(display.WaitForWindow(game->Pid())) << game->Err();
    }
    // Past the splash card and the loading screen, the level in view and still until its first touch.
    bool WaitForLevel(double timeoutSeconds = 60) {
        return !WaitingLevelShot(display, timeoutSeconds).Empty();
    }
    Image Shot(const std::string& artefact = "") const {
        Image shot = display.WindowShot();
        if (!artefact.empty()) SavePng(ArtefactPath(artefact), shot);
        return shot;
    }
    Region Whole() const { return {0, 0, display.WindowWidth(), display.WindowHeight()}; }
    std::string Log() const { return ReadText(data / "crowdbus.log"); }
    ~WindowedGameTest() override {
        game.reset();
        std::error_code ec;
        if (!data.empty()) fs::remove_all(data, ec);
    }

    VirtualDisplay display;
    fs::path data;
    std::unique_ptr<GameProcess> game;
};

}  // namespace gametest
