#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/debug/imgui/ImGuiOverlay.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/WebPage.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInput.h"

namespace engine {

struct Options;
class World;

// How the executable shows the game.
enum class DisplayMode { Headless, Window, Offscreen };

struct DisplayChoice {
    DisplayMode mode = DisplayMode::Headless;
    std::string reason;  // why, for the log
};

// The windowed run: the window, its GL ES 3 renderer, the window's input, the debug overlay and
// the frame loop (events, one world step, overlay, present). F1 shows the overlay, F11 switches
// fullscreen; focus and background notices reach the world's components.
class WindowRun {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        bool offscreen = false;
        std::int64_t frames = -1;  // -1: until the window closes
        std::string screenshot;    // written after the last frame when set
        bool fpsLog = false;       // a frame-rate line in the log every second
        float renderScale = 0;     // the 3D view's resolution scale; 0: the renderer's choice
    };

    // A window when there is a display (or SDL_VIDEODRIVER names a driver), offscreen when a
    // screenshot is wanted without one, headless otherwise. Reads the environment.
    static DisplayChoice Choose(bool headless, bool screenshot);
    // Opens the window and its renderer; null (with a log line) when that fails.
    static std::unique_ptr<WindowRun> Open(const Settings& settings);
    // The options' window settings; frames -1 become 60 for a screenshot and 600 offscreen.
    static Settings FromOptions(const Options& options, DisplayMode mode);

    ~WindowRun();

    // Gives the world this run's renderer and input.
    void Attach(World& world);
    // Steps the world until the window closes or the frame count is reached; returns the process
    // exit code (1 when the screenshot could not be written).
    int Run(World& world);

    // Called before every step; returning false ends the run. The autoplay bot drives from here.
    void SetBeforeStep(std::function<bool()> hook) { m_BeforeStep = std::move(hook); }
    // Input from another source (a bot) instead of the window's mouse, touch and keys.
    void SetInputOverride(InputSource* source) { m_InputOverride = source; }

    std::int64_t FramesRun() const { return m_FramesRun; }
    gl::GlRenderer& Renderer() { return m_Renderer; }
    engine::Window& GetWindow() { return m_Window; }
    WindowInput& Input() { return m_Input; }
    // Peak resident memory of the process in kB (VmHWM), or -1 when unknown.
    static long PeakMemoryKb();

private:
    using Clock = std::chrono::steady_clock;

    WindowRun() = default;
    bool PumpEvents(World& world);
    void UpdateSizes();
    // Counts a finished frame for the frame-rate log and writes its line once a second.
    void CountFrame(float frameMs, Clock::time_point now);

    Settings m_Settings;
    engine::Window m_Window;
    gl::GlRenderer m_Renderer;
    WindowInput m_Input;
    ImGuiOverlay m_Overlay;
    WebHaptics m_WebHaptics;
    std::int64_t m_FramesRun = 0;
    bool m_Minimised = false;
    Clock::time_point m_Opened{};
    std::function<bool()> m_BeforeStep;
    InputSource* m_InputOverride = nullptr;

    // The frame-rate log's current second; frames past the array's end still count as frames.
    std::array<float, 1024> m_FrameMs{};
    std::size_t m_SecondFrames = 0;
    std::array<float, 4> m_Split{};  // the second's input, game, draw and swap milliseconds
    Clock::time_point m_SecondStart{};
    std::string m_FpsLine;
    std::vector<std::string> m_OverlayLines;
};

}  // namespace engine
