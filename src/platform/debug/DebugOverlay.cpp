#include "platform/debug/DebugOverlay.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"

namespace engine {

int DebugOverlay::AddLine(LineSource line) {
    const int token = s_NextToken++;
    if (line) s_Lines.push_back({token, std::move(line)});
    return token;
}

void DebugOverlay::RemoveLine(int token) {
    std::erase_if(s_Lines, [token](const Entry<LineSource>& e) { return e.token == token; });
}

int DebugOverlay::AddGuiHook(GuiHook hook) {
    const int token = s_NextToken++;
    if (hook) s_Hooks.push_back({token, std::move(hook)});
    return token;
}

void DebugOverlay::RemoveGuiHook(int token) {
    // Marked, not erased: the pass that is running keeps its indices.
    for (auto& e : s_Hooks)
        if (e.token == token) e.fn = nullptr;
}

void DebugOverlay::CollectLines(std::vector<std::string>& out) {
    out.clear();
    for (std::size_t i = 0; i < s_Lines.size(); ++i) {
        try {
            out.push_back(s_Lines[i].fn());
        } catch (const std::exception& e) {
            out.push_back(std::string("(error: ") + e.what() + ")");
        }
    }
}

void DebugOverlay::RunGuiHooks(DebugGui& gui) {
    const std::size_t count = s_Hooks.size();
    for (std::size_t i = 0; i < count && i < s_Hooks.size(); ++i) {
        if (!s_Hooks[i].fn) continue;
        // A copy: the hook may remove itself (or add hooks, moving the list) while it runs.
        const GuiHook hook = s_Hooks[i].fn;
        try {
            hook(gui);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a debug overlay hook: ") + e.what());
        }
    }
    std::erase_if(s_Hooks, [](const Entry<GuiHook>& e) { return !e.fn; });
}

void DebugOverlay::Clear() {
    s_Lines.clear();
    s_Hooks.clear();
}

}  // namespace engine
