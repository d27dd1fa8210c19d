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
    std::erase_if(s_Lines, [token](const Line& e) { return e.token == token; });
}

int DebugOverlay::AddGuiHook(GuiHook hook) {
    if (!hook) return s_Hooks.Add(nullptr);
    // One hook that throws is logged and the next still runs.
    return s_Hooks.Add([hook = std::move(hook)](DebugGui& gui) {
        try {
            hook(gui);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a debug overlay hook: ") + e.what());
        }
    });
}

void DebugOverlay::RemoveGuiHook(int token) { s_Hooks.Remove(token); }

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

void DebugOverlay::RunGuiHooks(DebugGui& gui) { s_Hooks.Invoke(gui); }

void DebugOverlay::Clear() {
    s_Lines.clear();
    s_Hooks.Clear();
}

}  // namespace engine
