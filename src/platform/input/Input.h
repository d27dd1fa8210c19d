#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/input/Touch.h"
#include "platform/input/TouchTracker.h"

namespace engine {

// One line per run of codes, so the jumps in the numbering show; clang-format would list one a line.
// clang-format off
enum class KeyCode : int {
    None = 0,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space = ' ', Return = '\r', Escape = 27, Backspace = 8, Tab = '\t',
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
};
// clang-format on

// A key's control name as the any-button notice gives it: "g", "5", "space", "f1", "leftArrow".
std::string KeyName(KeyCode key);

// What a source reports for one frame: the touches as they are now, and the key edges.
struct InputFrame {
    std::vector<Touch> touches;
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysUp;
    std::vector<std::string> buttonsPressed;  // named controls (the any-button notice)
    void Clear() {
        keysDown.clear();
        keysUp.clear();
        buttonsPressed.clear();
    }
};

// Feeds the input state once per frame: a scripted source in headless runs and tests, the window
// backend's events otherwise.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called at the start of a frame. The touches in `frame` still hold last frame's; the source
    // updates them (phases are recomputed by the input state).
    virtual void Poll(std::int64_t frame, InputFrame& out) = 0;
    // Called by World::SetInputSource: makes the world's input state, which polls this source.
    void AttachTo(World& world);
};

namespace detail {
// What the frame loop last applied.
struct InputData {
    std::vector<Touch> touches;
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysUp;
    std::vector<KeyCode> keysHeld;
    bool pointerDown = false;
    bool pointerHeld = false;
    bool pointerUp = false;
    Vector2 pointerPosition{0, 0};
    InputFrame frame;
    // A listener may add another while it runs; that one hears the same press.
    Delegate<std::string_view> buttonListeners{DelegateMode::Growing};
    // While something covers the screen (an interstitial), the game reads no input; the cover
    // reads the primary pointer as it was.
    bool blocked = false;
    bool rawDown = false;
    bool rawHeld = false;
    bool rawUp = false;
    Vector2 rawPosition{0, 0};
};

// One world's input: a service of the world, made on first use; it polls the world's input source
// at the start of every frame.
struct InputState final : EngineSystem, InputData {
    InputState();
    ~InputState() override;
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
    void OnFrameStart(std::int64_t frame) override;
};
}  // namespace detail

// The per-frame input the game reads: the current world's. The primary pointer is touch 0 or the
// mouse. Without a world nothing is pressed.
class Input {
public:
    static int touchCount() { return static_cast<int>(Read().touches.size()); }
    static const Touch& GetTouch(int index) { return Read().touches.at(static_cast<std::size_t>(index)); }
    static const std::vector<Touch>& touches() { return Read().touches; }

    // Primary pointer (mouse button 0 or the first finger).
    static bool GetMouseButtonDown(int button) { return button == 0 && Read().pointerDown; }
    static bool GetMouseButton(int button) { return button == 0 && Read().pointerHeld; }
    static bool GetMouseButtonUp(int button) { return button == 0 && Read().pointerUp; }
    static Vector2 mousePosition() { return Read().pointerPosition; }

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown() { return !Read().keysDown.empty() || Read().pointerDown; }

    // The any-button notice: called once per press of a named control, with its name.
    using ButtonListener = std::function<void(std::string_view control)>;
    static int AddAnyButtonListener(ButtonListener listener);
    static void RemoveAnyButtonListener(int token);

    // While blocked, every read above reports nothing pressed and no any-button notice is sent,
    // from the next frame on. The primary pointer stays readable through UnblockedPointer.
    static void SetBlocked(bool blocked);
    static bool Blocked() { return Read().blocked; }
    struct Pointer {
        Vector2 position{0, 0};
        bool down = false;
        bool held = false;
        bool up = false;
    };
    static Pointer UnblockedPointer();

    // Called by the frame loop (through the world's input state).
    static void BeginFrame(InputSource* source, std::int64_t frame);
    static void Reset();

private:
    friend struct detail::InputState;
    static const detail::InputData& Read();
    static detail::InputState& State();
    static void Poll(detail::InputState& state, InputSource* source, std::int64_t frame);
    static void Apply(detail::InputState& state, const InputFrame& frame);
    static void NotifyButton(detail::InputState& state, const std::string& control);
};

// A scripted finger and keyboard: what to press, move and release at which frame. Used by tests
// and by the autoplay bot, so both go through the same path a real finger does.
class ScriptedInput final : public InputSource {
public:
    void Press(std::int64_t frame, Vector2 position, int finger = TouchTracker::kMouseFinger);
    void Move(std::int64_t frame, Vector2 position, int finger = TouchTracker::kMouseFinger);
    void Release(std::int64_t frame, int finger = TouchTracker::kMouseFinger);
    // Press at `frame`, release `holdFrames` later at the same spot.
    void Tap(std::int64_t frame, Vector2 position, int holdFrames = 1,
             int finger = TouchTracker::kMouseFinger);
    void KeyDown(std::int64_t frame, KeyCode key);
    void KeyUp(std::int64_t frame, KeyCode key);
    void KeyPress(std::int64_t frame, KeyCode key) {
        KeyDown(frame, key);
        KeyUp(frame + 1, key);
    }
    void Button(std::int64_t frame, std::string control);
    void Clear() {
        m_Events.clear();
        m_Next = 0;
    }
    bool Idle(std::int64_t frame) const;

    void Poll(std::int64_t frame, InputFrame& out) override;

private:
    enum class Kind { Press, Move, Release, KeyDown, KeyUp, Button };
    struct Event {
        std::int64_t frame;
        Kind kind;
        int finger;
        Vector2 position;
        KeyCode key;
        std::string control;
    };
    void Add(Event e);
    std::vector<Event> m_Events;  // sorted by frame, stable
    std::size_t m_Next = 0;
    TouchTracker m_Touches;
};

}  // namespace engine
