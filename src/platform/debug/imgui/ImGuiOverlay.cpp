#include "platform/debug/imgui/ImGuiOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <string>

#include "platform/debug/DebugOverlay.h"

namespace engine {
namespace {

class ImGuiDebugGui final : public DebugGui {
public:
    void Text(std::string_view text) override {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
    }
    bool Button(std::string_view label) override { return ImGui::Button(std::string(label).c_str()); }
    void Separator() override { ImGui::Separator(); }
};

}  // namespace

bool ImGuiOverlay::Init(SDL_Window* window, void* glContext) {
    if (m_Ready) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    m_Ready = true;
    return true;
}

void ImGuiOverlay::Shutdown() {
    if (!m_Ready) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    m_Ready = false;
}

bool ImGuiOverlay::ProcessEvent(const SDL_Event& event) {
    if (!m_Ready) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (!DebugOverlay::Visible()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    const bool pointer = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                         event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
    const bool keys = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    return (pointer && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void ImGuiOverlay::Draw(float frameMs, int drawCalls, int uiDrawCalls, int triangles) {
    if (!m_Ready || !DebugOverlay::Visible()) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    if (ImGui::Begin("Debug (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("frame %.2f ms (%.0f fps)", static_cast<double>(frameMs),
                    frameMs > 0 ? 1000.0 / static_cast<double>(frameMs) : 0.0);
        ImGui::Text("draw calls %d (interface %d), triangles %d", drawCalls, uiDrawCalls, triangles);
        DebugOverlay::CollectLines(m_Lines);
        if (!m_Lines.empty()) ImGui::Separator();
        for (const std::string& line : m_Lines) ImGui::TextUnformatted(line.c_str());
        if (DebugOverlay::HookCount() > 0) ImGui::Separator();
        ImGuiDebugGui gui;
        DebugOverlay::RunGuiHooks(gui);
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
