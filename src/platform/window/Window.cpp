#include "platform/window/Window.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace engine {

bool Window::Open(const WindowConfig& config) {
    if (m_Window != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("The window could not start SDL's video: ") + SDL_GetError());
        return false;
    }
    m_OwnsSdl = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    m_Driver = driver != nullptr ? driver : "";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own target; the window only receives the finished frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    m_Window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.width, config.height, flags);
    if (m_Window == nullptr) {
        Log::Error("The window could not be made (video driver '" + m_Driver + "'): " + SDL_GetError());
        Close();
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context == nullptr) {
        Log::Error("No OpenGL ES 3.0 context (video driver '" + m_Driver + "'): " + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    SDL_GL_SetSwapInterval(config.vsync && !Offscreen() ? 1 : 0);
    return true;
}

void Window::Close() {
    if (m_Context != nullptr) SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
    if (m_Window != nullptr) SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    if (m_OwnsSdl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_OwnsSdl = false;
}

void Window::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (m_Window != nullptr) SDL_GetWindowSize(m_Window, &width, &height);
}

void Window::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (m_Window != nullptr) SDL_GL_GetDrawableSize(m_Window, &width, &height);
}

void Window::ToggleFullscreen() {
    if (m_Window == nullptr) return;
    if (m_Fullscreen) {
        LeaveFullscreen();
    } else {
        EnterFullscreen();
    }
}

// Without a window manager nobody answers SDL's fullscreen request: SDL then reports the display's
// size while the window keeps its own, and the game draws a cropped view. So the window also covers
// the display itself, and going back puts the remembered size and place back by hand.
void Window::EnterFullscreen() {
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        Log::Warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
        return;
    }
    SDL_GetWindowPosition(m_Window, &m_WindowedX, &m_WindowedY);
    SDL_GetWindowSize(m_Window, &m_WindowedWidth, &m_WindowedHeight);
    SDL_SetWindowBordered(m_Window, SDL_FALSE);
    SDL_SetWindowPosition(m_Window, bounds.x, bounds.y);
    SDL_SetWindowSize(m_Window, bounds.w, bounds.h);
    if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(std::string("Fullscreen request refused, the window covers the display instead: ") +
                     SDL_GetError());
    m_Fullscreen = true;
}

void Window::LeaveFullscreen() {
    if (SDL_SetWindowFullscreen(m_Window, 0) != 0)
        Log::Warning(std::string("Leaving fullscreen was refused: ") + SDL_GetError());
    SDL_SetWindowBordered(m_Window, SDL_TRUE);
    SDL_SetWindowSize(m_Window, m_WindowedWidth, m_WindowedHeight);
    SDL_SetWindowPosition(m_Window, m_WindowedX, m_WindowedY);
    m_Fullscreen = false;
}

void Window::Swap() {
    if (m_Window != nullptr) SDL_GL_SwapWindow(m_Window);
}

}  // namespace engine
