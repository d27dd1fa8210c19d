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
    m_Window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, flags);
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
    const bool next = !m_Fullscreen;
    if (SDL_SetWindowFullscreen(m_Window, next ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
        return;
    }
    m_Fullscreen = next;
}

void Window::Swap() {
    if (m_Window != nullptr) SDL_GL_SwapWindow(m_Window);
}

}  // namespace engine
