/*
 * Plays one list of gesture steps into two input sources and checks that they report the same
 * touches. Each step becomes an SDL event for WindowInput and a direct call on ScriptedInput. Once
 * a frame's steps are in, both are polled with the same frame number and compared touch by touch,
 * by index, so the order of touches counts too. Neither source is reset between frames, so a
 * finger held in one frame carries over to the next.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/window/WindowInput.h"

namespace {

using engine::InputFrame;
using engine::ScriptedInput;
using engine::Touch;
using engine::Vector2;
using engine::WindowInput;

// A power of two, so a finger's normalised position converts back exactly.
constexpr int kHeight = 256;

// One step of a gesture, in window points (y down); the scripted source gets the same spot in
// the engine's pixels (y up), as the window source converts it.
struct Step {
    enum Kind { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp } kind;
    int x = 0, y = 0;
};

// The event starts zeroed, so fields not set here read 0. Mouse positions go in as whole window
// points, finger positions as fractions of the window, which is how SDL reports each.
SDL_Event ToSdl(const Step& s) {
    SDL_Event e{};
    switch (s.kind) {
        case Step::MouseDown:
        case Step::MouseUp:
            e.type = s.kind == Step::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.x = s.x;
            e.button.y = s.y;
            e.button.button = SDL_BUTTON_LEFT;
            break;
        case Step::MouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = s.x;
            e.motion.y = s.y;
            break;
        case Step::FingerDown:
        case Step::FingerMove:
        case Step::FingerUp:
            e.type = s.kind == Step::FingerDown   ? SDL_FINGERDOWN
                     : s.kind == Step::FingerMove ? SDL_FINGERMOTION
                                                  : SDL_FINGERUP;
            // Differs from the 1 the script uses, so the ids match only if the window source
            // renumbers its fingers.
            e.tfinger.fingerId = 42;
            // The test window is square, so the height serves for x as well: 200 becomes 0.78125,
            // and times 256 that is 200 again.
            e.tfinger.x = static_cast<float>(s.x) / kHeight;
            e.tfinger.y = static_cast<float>(s.y) / kHeight;
            break;
    }
    return e;
}

// Flips y, so a step at y 100 is scripted at 156. A release passes no position, so an up step has
// to repeat the finger's last spot, as those in kFrames do.
void Script(ScriptedInput& script, std::int64_t frame, const Step& s) {
    const Vector2 at{static_cast<float>(s.x), static_cast<float>(kHeight - s.y)};
    switch (s.kind) {
        case Step::MouseDown:
            script.Press(frame, at);
            break;
        case Step::MouseMove:
            script.Move(frame, at);
            break;
        case Step::MouseUp:
            script.Release(frame);
            break;
        // The window source numbers the first real finger 1, after the mouse.
        case Step::FingerDown:
            script.Press(frame, at, 1);
            break;
        case Step::FingerMove:
            script.Move(frame, at, 1);
            break;
        case Step::FingerUp:
            script.Release(frame, 1);
            break;
    }
}

// A mouse drag, a click within one frame, and a finger that comes and goes while the mouse is held.
const std::vector<std::vector<Step>> kFrames = {
    {{Step::MouseDown, 100, 100}},
    {},
    {{Step::MouseMove, 120, 90}, {Step::MouseMove, 130, 80}},
    {{Step::FingerDown, 200, 200}, {Step::MouseMove, 130, 80}},
    {{Step::FingerMove, 210, 220}, {Step::MouseUp, 130, 80}},
    {{Step::FingerUp, 210, 220}},
    {{Step::MouseDown, 50, 60}, {Step::MouseUp, 50, 60}},
    {{Step::FingerDown, 10, 10}, {Step::FingerMove, 20, 20}, {Step::FingerUp, 20, 20}},
    {},
    {},
};

TEST(InputSourcesAgree, TheWindowAndAScriptGiveTheSameTouchesFrameByFrame) {
    WindowInput window;
    window.SetSizes(kHeight, kHeight, kHeight, kHeight);
    ScriptedInput script;
    InputFrame fromWindow;
    InputFrame fromScript;
    bool sawTwoFingers = false;
    for (std::size_t f = 0; f < kFrames.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
        const auto frame = static_cast<std::int64_t>(f + 1);
        for (const Step& s : kFrames[f]) {
            ASSERT_TRUE(window.HandleEvent(ToSdl(s)));
            Script(script, frame, s);
        }
        fromWindow.Clear();
        fromScript.Clear();
        window.Poll(frame, fromWindow);
        script.Poll(frame, fromScript);
        // In frame 4 the finger joins the held mouse. Without this flag, two sources that both
        // dropped the second touch would still agree.
        sawTwoFingers = sawTwoFingers || fromWindow.touches.size() == 2;
        // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(fromWindow.touches.size(), fromScript.touches.size());
        for (std::size_t i = 0; i < fromWindow.touches.size(); ++i) {
            const Touch& w = fromWindow.touches[i];
            const Touch& s = fromScript.touches[i];
            EXPECT_EQ(w.fingerId, s.fingerId) << "touch " << i;
            EXPECT_EQ(w.phase, s.phase) << "touch " << i;
            EXPECT_EQ(w.position, s.position) << "touch " << i;
            EXPECT_EQ(w.deltaPosition, s.deltaPosition) << "touch " << i;
        }
    }
    EXPECT_TRUE(sawTwoFingers) << "the gesture holds the mouse and a finger at once";
    // Still holds the last frame polled, frame 10, which has no steps.
    EXPECT_TRUE(fromWindow.touches.empty()) << "every finger has lifted by the end";
}

}  // namespace
