// Places on the game's screen in the interface's reference units (1080 x 1920 from the top-left),
// and what end-to-end tests measure over a region of a screenshot.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "support/GameProcess.h"

namespace gametest {

struct Spot {
    int x, y;
};

struct Region {
    int x, y, w, h;
};

// A box of window pixels around a spot.
inline Region Around(const VirtualDisplay& d, Spot s, int halfWidth, int halfHeight) {
    const int x = s.x * d.WindowWidth() / 1080, y = s.y * d.WindowHeight() / 1920;
    return {x - halfWidth, y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

// Mean absolute difference of the colour channels of two pictures over a region (0..255).
inline double MeanDiff(const Image& a, const Image& b, Region r) {
    double sum = 0;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height || x >= b.width || y >= b.height) continue;
            const Rgb p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return n > 0 ? sum / n : 0.0;
}

// How many pixels of a region match.
inline int Count(const Image& image, Region r, const std::function<bool(Rgb)>& match) {
    int n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, image.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, image.width); ++x)
            n += match(image.At(x, y)) ? 1 : 0;
    return n;
}

// The window's picture once two shots `gapMs` apart agree by `same` (a fade or tween has ended,
// the next frame is drawn): a slow machine can take far longer than a fixed pause. Empty when the
// picture never settles within the timeout.
inline Image SettledShot(const VirtualDisplay& d, const std::function<bool(const Image&, const Image&)>& same,
                         double timeoutSeconds, int gapMs = 150) {
    Image before = d.WindowShot();
    Image settled;
    WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            Image now = d.WindowShot();
            if (!before.Empty() && same(before, now)) {
                settled = std::move(now);
                return true;
            }
            before = std::move(now);
            return false;
        },
        timeoutSeconds);
    return settled;
}

// The splash card's navy (UI/Splash.json: Background, #1E2A38) over most of a picture: the card
// is up. Nothing else the game draws is that colour over more than its labels' backs.
inline bool SplashNavy(Rgb c) {
    return std::abs(c.r - 30) < 14 && std::abs(c.g - 42) < 14 && std::abs(c.b - 56) < 14;
}
inline bool SplashOnScreen(const Image& shot) {
    return !shot.Empty() &&
           Count(shot, {0, 0, shot.width, shot.height}, SplashNavy) > shot.width * shot.height * 2 / 5;
}

// The HUD's labels (UI/Main.json: Hud/LevelTxt, 460 x 128 from 180 below the top, and the
// figure of Hud/MoneyBg/MoneyCount at the right of its 300 x 100 box, 40 in from the top right).
constexpr Spot kHudLevel{540, 244};
constexpr Spot kHudMoney{930, 92};
inline bool LabelWhite(Rgb c) {
    return c.r > 225 && c.g > 225 && c.b > 225;
}

// The loading screen's sky and the bus's paint.
inline bool LoadingSky(Rgb c) {
    return c.b > 220 && c.g > 180 && c.r < 140;
}
inline bool BusPaint(Rgb c) {
    return c.r > 200 && c.g > 150 && c.g < 235 && c.b < 90;
}

// The window's picture once the splash card and the loading screen are gone and the level stands still with
// the bus in view, waiting for its first touch: a loaded machine takes far longer than the loading bar's
// time. Empty when that never comes within the timeout.
inline Image WaitingLevelShot(const VirtualDisplay& d, double timeoutSeconds = 60) {
    Image last, level;
    WaitFor(
        [&] {
            Image now = d.WindowShot();
            const bool sky = Count(now, {0, 0, now.width, now.height / 4}, LoadingSky) > 1000;
            const bool bus = Count(now, {0, now.height / 4, now.width, now.height / 2}, BusPaint) > 500;
            const bool still = !last.Empty() && MeanDiff(last, now, {0, 0, now.width, now.height}) < 0.5;
            // The splash card's yellow bus holds still too.
            if (!sky && bus && still && !SplashOnScreen(now)) {
                level = std::move(now);
                return true;
            }
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return false;
        },
        timeoutSeconds);
    return level;
}

// The settings' switches: teal discs with a white sign, sliding out below the gear.
inline bool SwitchTeal(Rgb c) {
    return c.g > 150 && c.b > 140 && c.r < 80;
}

// True once the switch drawn at `s` has slid into place: its disc fills the box around the spot
// and holds still there. A click sent while it slides misses it.
inline bool WaitForSwitch(const VirtualDisplay& d, Spot s, double timeoutSeconds = 20) {
    const int half = std::max(4, 18 * d.WindowWidth() / 540);
    const Region box = Around(d, s, half, half);
    const int filled = box.w * box.h * 55 / 100;
    Image last;
    return WaitFor(
        [&] {
            Image now = d.WindowShot();
            const bool there = Count(now, box, SwitchTeal) > filled;
            const bool still = !last.Empty() && MeanDiff(last, now, box) < 1.0;
            last = std::move(now);
            if (there && still) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        },
        timeoutSeconds);
}

}  // namespace gametest
