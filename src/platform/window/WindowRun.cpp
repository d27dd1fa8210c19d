/*
 * Runs the game in a window, from the choice of display mode to the process exit code. Choose and
 * FromOptions turn the environment and the options into settings, Open builds the window, renderer
 * and overlay from them, and Run holds the loop. Each pass pumps events, calls the optional hook,
 * steps the world, draws the overlay and swaps; the world draws during its step with the renderer
 * that Attach gave it. Time stamps taken between these stages feed the frame-rate log in
 * CountFrame, which shares m_FramesRun and m_Split with Run.
 */
#include "platform/window/WindowRun.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/app/Options.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/debug/DebugOverlay.h"

namespace engine {
namespace {

// An empty variable counts as unset, so DISPLAY= does not pass for a display.
bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

// The first match wins: an explicit headless request beats the environment, and a named SDL driver
// beats the display variables. A screenshot request matters only when none of them is set.
DisplayChoice WindowRun::Choose(bool headless, bool screenshot) {
    if (headless) return {DisplayMode::Headless, "--headless"};
#ifdef __EMSCRIPTEN__
    return {DisplayMode::Window, "the page's canvas"};
#endif
    if (EnvSet("SDL_VIDEODRIVER")) {
        const std::string driver = std::getenv("SDL_VIDEODRIVER");
        return {driver == "offscreen" ? DisplayMode::Offscreen : DisplayMode::Window,
                "SDL_VIDEODRIVER=" + driver};
    }
    if (EnvSet("DISPLAY")) return {DisplayMode::Window, "DISPLAY is set"};
    if (EnvSet("WAYLAND_DISPLAY")) return {DisplayMode::Window, "WAYLAND_DISPLAY is set"};
    if (screenshot) return {DisplayMode::Offscreen, "no display; rendering offscreen for the screenshot"};
    return {DisplayMode::Headless, "no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset)"};
}

WindowRun::Settings WindowRun::FromOptions(const Options& options, DisplayMode mode) {
    Settings s;
    s.width = options.windowWidth;
    s.height = options.windowHeight;
    s.offscreen = mode == DisplayMode::Offscreen;
    s.screenshot = options.screenshot;
    s.frames = options.frames;
    s.fpsLog = options.fpsLog;
    s.renderScale = options.renderScale;
    // This test comes before the offscreen one, so an offscreen screenshot run without a frame
    // count gets 60 frames, not 600. A count given by the user, 0 included, passes both tests
    // unchanged.
    if (s.frames < 0 && !s.screenshot.empty()) s.frames = 60;
    // Nobody can close an offscreen window.
    if (s.frames < 0 && s.offscreen) s.frames = 600;
    return s;
}

std::unique_ptr<WindowRun> WindowRun::Open(const Settings& settings) {
    // SDL reads the driver hint when its video subsystem starts, so it has to be set before the
    // window opens.
    if (settings.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches come as touch events; SDL's imitation mouse clicks would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    // The frame loop gives the browser control itself, once a frame (web::WaitForNextFrame).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<WindowRun> run(new WindowRun());
    run->m_Opened = Clock::now();
    run->m_Settings = settings;
    WindowConfig config;
    config.width = settings.width;
    config.height = settings.height;
    if (!run->m_Window.Open(config)) return nullptr;
    run->UpdateSizes();
    run->m_Renderer.SetRenderScale(settings.renderScale);
    if (!run->m_Renderer.Init()) {
        Log::Error("The GL ES 3 renderer could not start");
        return nullptr;
    }
    // An offscreen run skips the overlay's Init, and a failed one is just logged. PumpEvents, Run
    // and the destructor still call the overlay, so its methods have to accept not having been
    // started.
    if (!run->m_Window.Offscreen() && !run->m_Overlay.Init(run->m_Window.Handle(), run->m_Window.Context()))
        Log::Warning("The debug overlay could not start; the game runs without it");
    Log::Info(std::string("Window ") + std::to_string(settings.width) + "x" +
              std::to_string(settings.height) + " on video driver '" + run->m_Window.Driver() + "', " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", 3D view at " +
              std::to_string(static_cast<int>(std::lround(run->m_Renderer.RenderScale() * 100))) + " %");
    return run;
}

WindowRun::~WindowRun() {
    // The destructor's body runs before the members are destroyed, so the window and its GL
    // context still exist while the overlay shuts down.
    m_Overlay.Shutdown();
}

void WindowRun::Attach(World& world) {
    UpdateSizes();  // the screen is the world's; it hears the window's size once it runs in one
    world.SetRenderer(&m_Renderer);
    // The source is picked here, so an override set after this call has no effect until the next
    // Attach. Run takes the renderer and the input source back from the world before it returns.
    world.SetInputSource(m_InputOverride != nullptr ? m_InputOverride : static_cast<InputSource*>(&m_Input));
#ifdef __EMSCRIPTEN__
    Haptics::SetCurrent(&m_WebHaptics);
#endif
}

void WindowRun::UpdateSizes() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    m_Window.WindowSize(ww, wh);
    m_Window.DrawableSize(dw, dh);
    // With no drawable area the last good sizes stay in force.
    if (dw <= 0 || dh <= 0) return;
    m_Input.SetSizes(ww, wh, dw, dh);
    if (!World::Exists()) return;
    Screen::SetSize(dw, dh);
    // Points are 1/160 inch on phones; a high-DPI drawable has more pixels per point.
    Screen::SetDpi(160.0f * static_cast<float>(dw) / static_cast<float>(ww > 0 ? ww : dw));
}

// Empties SDL's queue before the step. A quit request only clears the result, so the events behind
// it are still handled; Run then leaves the loop without another step.
bool WindowRun::PumpEvents(World& world) {
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e) != 0) {
        // The overlay sees each event first, and what it claims does not reach the game.
        if (m_Overlay.ProcessEvent(e)) continue;
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_KEYDOWN:
                // The repeat test keeps a held key from flipping the overlay or fullscreen back
                // and forth. Both keys still go on to the game's input below.
                if (e.key.repeat == 0 && e.key.keysym.sym == SDLK_F1) DebugOverlay::Toggle();
                if (e.key.repeat == 0 && e.key.keysym.sym == SDLK_F11) {
                    m_Window.ToggleFullscreen();
                    UpdateSizes();
                }
                m_Input.HandleEvent(e);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateSizes();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        world.NotifyApplicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The key-up or button-up may go to another window once focus is gone,
                        // which would leave the input stuck down.
                        m_Input.ReleaseAll();
                        world.NotifyApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        m_Minimised = true;
                        world.NotifyApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // SDL also sends this when a maximised window returns to its normal size,
                        // so the world is resumed only if it was paused by minimising.
                        if (m_Minimised) world.NotifyApplicationPause(false);
                        m_Minimised = false;
                        break;
#ifdef __EMSCRIPTEN__
                    // A browser tab that is hidden is the app sent to the background.
                    case SDL_WINDOWEVENT_HIDDEN:
                        m_Input.ReleaseAll();
                        m_Minimised = true;
                        world.NotifyApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        if (m_Minimised) world.NotifyApplicationPause(false);
                        m_Minimised = false;
                        break;
#endif
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                world.NotifyApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                world.NotifyApplicationPause(false);
                break;
            default:
                m_Input.HandleEvent(e);
                break;
        }
    }
    return running;
}

int WindowRun::Run(World& world) {
    Attach(world);
    // Offscreen runs (screenshots, benchmarks) step fixed frames, so they are reproducible.
    bool fixedStep = m_Settings.offscreen || !m_Settings.screenshot.empty();
#ifdef __EMSCRIPTEN__
    // So is the page's demo (?autoplay=): its lines then depend on the seed alone.
    fixedStep = fixedStep || m_InputOverride != nullptr;
    if (web::OverlayRequested()) DebugOverlay::SetVisible(true);
    // The count at the start is the baseline, so writes made before the loop do not notify the
    // page.
    std::uint64_t savedWrites = KeyValueStore::Device().Writes();
#endif
    Clock::time_point last = Clock::now();
    m_SecondStart = last;
    float frameMs = 0;
    // A negative frame count sets no limit; 0 skips the loop altogether.
    while (m_Settings.frames < 0 || m_FramesRun < m_Settings.frames) {
        const Clock::time_point began = Clock::now();
        // Leaving here or through the hook still runs the code after the loop, so a run that ends
        // early writes its screenshot too.
        if (!PumpEvents(world)) break;
        if (m_BeforeStep && !m_BeforeStep()) break;
        const Clock::time_point now = Clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        frameMs = real * 1000.0f;
        // A long stall (a dragged window, a breakpoint) is not allowed to throw the bus down the road.
        world.Step(fixedStep ? -1.0f : std::min(real, 0.1f));
        const Clock::time_point stepped = Clock::now();
        // Running voices follow a listener volume the frame changed.
        AudioBackend::Current().Update();
        ++m_FramesRun;
        const gl::FrameStats& stats = m_Renderer.Stats();
        int dw = 0, dh = 0;
        m_Window.DrawableSize(dw, dh);
        // The overlay needs the whole drawable, whatever viewport the step's rendering left
        // behind.
        glViewport(0, 0, dw, dh);
        m_Overlay.Draw(frameMs, stats.drawCalls, stats.uiDrawCalls, stats.triangles);
        m_Window.Swap();
        if (m_Settings.fpsLog && m_FramesRun > 1) {
            // Where the frame went: events and the input hook, the game's step without the
            // renderer, the renderer's submission, and the swap (which waits for the rasteriser).
            const auto ms = [](Clock::duration d) {
                return std::chrono::duration<float, std::milli>(d).count();
            };
            const float renderMs = m_Renderer.LastRenderMs();
            m_Split[0] += ms(now - began);
            // The world draws inside its step, so the renderer's time is taken out: a 9 ms step
            // with 3 ms of drawing counts as 6 game and 3 draw. The clamp keeps the share from
            // going negative when the two measurements disagree slightly.
            m_Split[1] += std::max(0.0f, ms(stepped - now) - renderMs);
            m_Split[2] += renderMs;
            // Counted from the end of the step, so this share also holds the audio update and the
            // overlay.
            m_Split[3] += ms(Clock::now() - stepped);
        }
        if (m_FramesRun == 1) {
            const float ms = std::chrono::duration<float, std::milli>(Clock::now() - m_Opened).count();
            char text[96];
            std::snprintf(text, sizeof text, "First frame shown %.1f ms after the window began opening",
                          static_cast<double>(ms));
            Log::Info(text);
        }
        // Has to follow the additions to m_Split, because CountFrame averages and clears them when
        // a second is full.
        if (m_Settings.fpsLog) CountFrame(frameMs, now);
#ifdef __EMSCRIPTEN__
        if (m_FramesRun == 1) web::FirstFrameShown();
        // Comparing counts tells the page once a frame, however many values the frame wrote.
        if (KeyValueStore::Device().Writes() != savedWrites) {
            savedWrites = KeyValueStore::Device().Writes();
            web::SavesChanged();
        }
        web::WaitForNextFrame();
#endif
    }
    int code = 0;
    // Needs the GL context and renderer, so it comes before the run is torn down. A failed capture
    // changes the exit code and nothing else.
    if (!m_Settings.screenshot.empty()) {
        if (m_Renderer.CaptureScreenshot(m_Settings.screenshot)) {
            Log::Info("Screenshot written to " + m_Settings.screenshot);
        } else {
            code = 1;
        }
    }
    Log::Info("Window run: " + std::to_string(m_FramesRun) + " frames, peak memory (VmHWM) " +
              std::to_string(PeakMemoryKb()) + " kB");
    world.SetRenderer(nullptr);
    world.SetInputSource(nullptr);
    return code;
}

void WindowRun::CountFrame(float frameMs, Clock::time_point now) {
    // The first step's time is the start-up's, not a frame's.
    if (m_FramesRun > 1 && m_SecondFrames < m_FrameMs.size()) m_FrameMs[m_SecondFrames] = frameMs;
    if (m_FramesRun > 1) ++m_SecondFrames;
    // A line covers the time since the previous one, which can exceed a second. The rate divides
    // by the real span: 61 frames in 1.02 s are 59.8 fps.
    const float seconds = std::chrono::duration<float>(now - m_SecondStart).count();
    if (seconds < 1.0f) return;
    const std::size_t kept = std::min(m_SecondFrames, m_FrameMs.size());
    float median = 0, worst = 0;
    if (kept > 0) {
        float* begin = m_FrameMs.data();
        // Only the middle element has to be in place, so a full sort is not needed. With an even
        // count this is the upper of the two middle values: 10, 12, 16 and 20 ms give 16. The
        // reordering does no harm, since the next second overwrites the array.
        std::nth_element(begin, begin + kept / 2, begin + kept);
        median = begin[kept / 2];
        worst = *std::max_element(begin, begin + kept);
    }
    const gl::FrameStats& stats = m_Renderer.Stats();
    char text[192];
    std::snprintf(
        text, sizeof text,
        "Frame rate: %.1f fps (frame median %.1f ms, worst %.1f ms), %d draw calls (%d interface), %d "
        "triangles",
        static_cast<double>(static_cast<float>(m_SecondFrames) / seconds), static_cast<double>(median),
        static_cast<double>(worst), stats.drawCalls, stats.uiDrawCalls, stats.triangles);
    // Once a second the overlay's game lines ride along, so a log says what was on screen.
    m_FpsLine.assign(text);
    // No frame has been counted when the very first one already fills the second; the means would
    // then divide by zero.
    if (m_SecondFrames > 0) {
        const auto frames = static_cast<float>(m_SecondFrames);
        std::snprintf(text, sizeof text, ", mean ms: input %.2f, game %.2f, draw %.2f, swap %.2f",
                      static_cast<double>(m_Split[0] / frames), static_cast<double>(m_Split[1] / frames),
                      static_cast<double>(m_Split[2] / frames), static_cast<double>(m_Split[3] / frames));
        m_FpsLine.append(text);
    }
    // Cleared together with m_SecondFrames below, so that the sums and their divisor cover the
    // same frames.
    m_Split = {};
    DebugOverlay::CollectLines(m_OverlayLines);
    for (const std::string& line : m_OverlayLines) m_FpsLine.append(" | ").append(line);
    Log::Info(m_FpsLine);
    m_SecondFrames = 0;
    m_SecondStart = now;
}

// Scans Linux's process status for a line such as "VmHWM:   123456 kB". The offset 6 skips the
// label, and strtol passes over the blanks and stops before the unit, giving 123456. Where the
// file does not exist the loop does not run and the result is -1.
long WindowRun::PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace engine
