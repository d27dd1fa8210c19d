/*
 * Feeds hand-made SDL events to WindowInput and checks the touches and keys that Poll writes into
 * an input frame. Events gather through HandleEvent until the next Poll, and the tests clear the
 * frame between polls so that each check sees one poll's results. No window is opened; the sizes
 * are set directly.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/window/WindowInput.h"

namespace {

using engine::KeyCode;
using engine::TouchPhase;
using engine::WindowInput;

// SDL_Event is a union, so the coordinates must go into the member that matches the type. A device
// id of 0 marks a real mouse rather than one imitated from touch.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = 0;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
    }
    return e;
}

// A nonzero repeat marks the events a keyboard sends while a key stays down.
SDL_Event Key(Uint32 type, SDL_Keycode key, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

class WindowInputTest : public ::testing::Test {
protected:
    // A 100 x 200 point window drawn at twice the pixels (high DPI).
    WindowInputTest() { input.SetSizes(100, 200, 200, 400); }
    WindowInput input;
    engine::InputFrame frame;
};

TEST_F(WindowInputTest, MouseIsFingerZeroInDrawablePixelsFromTheBottom) {
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 25, 50));
    input.Poll(1, frame);
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].fingerId, 0);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
    // Points double into pixels and y is flipped: x is 25 * 2 = 50, y is (200 - 50) * 2 = 300.
    EXPECT_FLOAT_EQ(frame.touches[0].position.x, 50.0f);
    EXPECT_FLOAT_EQ(frame.touches[0].position.y, 300.0f);

    frame.Clear();
    input.HandleEvent(Mouse(SDL_MOUSEMOTION, 30, 50));
    input.Poll(2, frame);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Moved);
    // Deltas are in drawable pixels too, so 5 points become 10.
    EXPECT_FLOAT_EQ(frame.touches[0].deltaPosition.x, 10.0f);

    frame.Clear();
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 30, 50));
    input.Poll(3, frame);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
    frame.Clear();
    // The end of a touch is reported once; the following poll has no touch at all.
    input.Poll(4, frame);
    EXPECT_TRUE(frame.touches.empty());
}

TEST_F(WindowInputTest, AClickWithinOneFrameIsStillAPress) {
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 10, 10));
    // Both events arrive before this poll, yet it reports only the start. The end is held back for
    // the next poll, so code that looks for either phase sees both.
    input.Poll(1, frame);
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
    frame.Clear();
    input.Poll(2, frame);
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
}

TEST_F(WindowInputTest, MouseCopiesOfTouchesAreIgnoredAndTouchesAreOwnFingers) {
    SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    // SDL can send a mouse copy of a touch under this id; accepting it would count one finger
    // twice.
    copy.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(input.HandleEvent(copy));
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    EXPECT_TRUE(input.HandleEvent(finger));
    input.Poll(1, frame);
    ASSERT_EQ(frame.touches.size(), 1u);
    // SDL's own id of 77 is replaced by a small number, and 0 belongs to the mouse.
    EXPECT_EQ(frame.touches[0].fingerId, 1);
    // Finger coordinates are fractions of the window counted from the top: 0.5 * 200 = 100 and (1
    // - 0.25) * 400 = 300.
    EXPECT_FLOAT_EQ(frame.touches[0].position.x, 100.0f);
    EXPECT_FLOAT_EQ(frame.touches[0].position.y, 300.0f);
}

TEST_F(WindowInputTest, KeysMapAndRepeatsAreNotNewPresses) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_g));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_g, 1));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_F1));
    input.Poll(1, frame);
    EXPECT_EQ(frame.keysDown, (std::vector<KeyCode>{KeyCode::G, KeyCode::F1}));
    frame.Clear();
    // Both keys are still held, and this reports them as released without any key-up event, in the
    // order they were pressed.
    input.ReleaseAll();
    input.Poll(2, frame);
    EXPECT_EQ(frame.keysUp, (std::vector<KeyCode>{KeyCode::G, KeyCode::F1}));
}

// Checks both ends of the letter and digit ranges; left shift stands for keys with no mapping,
// which give None.
TEST(WindowKeys, MapTable) {
    const std::pair<SDL_Keycode, KeyCode> table[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F11, KeyCode::F11},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_LSHIFT, KeyCode::None},
    };
    for (const auto& [sdl, key] : table) EXPECT_EQ(WindowInput::MapKey(sdl), key) << sdl;
}

}  // namespace
