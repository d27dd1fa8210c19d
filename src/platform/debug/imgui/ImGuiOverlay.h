#pragma once

#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

// Dear ImGui over the game window, drawing the DebugOverlay's content while it is visible.
// Needs the window's current GL ES 3 context from Init() to Shutdown().
class ImGuiOverlay {
public:
    ~ImGuiOverlay() { Shutdown(); }
    bool Init(SDL_Window* window, void* glContext);
    void Shutdown();
    // True when the overlay took the event (a click on its window, typing into it).
    bool ProcessEvent(const SDL_Event& event);
    // Draws into the current framebuffer when visible.
    void Draw(float frameMs, int drawCalls, int uiDrawCalls, int triangles);
    bool IsReady() const { return m_Ready; }

private:
    bool m_Ready = false;
    std::vector<std::string> m_Lines;
};

}  // namespace engine
