#pragma once

#include <string>

struct SDL_Window;

namespace engine {

struct WindowConfig {
    int width = 540;  // window size in screen points; the drawable may be larger on high-DPI screens
    int height = 960;
    std::string title = "Crowdbus";
    bool vsync = true;
};

// An SDL2 window with an OpenGL ES 3.0 context, current on the calling thread while it is open.
// The video driver is whatever SDL picks or SDL_VIDEODRIVER names ("offscreen" draws with Mesa's
// EGL without any display).
class Window {
public:
    Window() = default;
    ~Window() { Close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with an error line saying what SDL reported) when no window or context could be made.
    bool Open(const WindowConfig& config);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }

    SDL_Window* Handle() const { return m_Window; }
    void* Context() const { return m_Context; }
    const std::string& Driver() const { return m_Driver; }
    bool Offscreen() const { return m_Driver == "offscreen"; }

    void WindowSize(int& width, int& height) const;
    // In pixels: what the renderer draws.
    void DrawableSize(int& width, int& height) const;
    // A window covering its display, or back to the size and place it had before.
    void ToggleFullscreen();
    bool Fullscreen() const { return m_Fullscreen; }
    void Swap();

private:
    void EnterFullscreen();
    void LeaveFullscreen();

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    std::string m_Driver;
    bool m_Fullscreen = false;
    int m_WindowedX = 0;
    int m_WindowedY = 0;
    int m_WindowedWidth = 0;
    int m_WindowedHeight = 0;
    bool m_OwnsSdl = false;
};

}  // namespace engine
