/*
 * Keeps the debug overlay's visibility flag, text line sources and GUI hooks in one state object
 * per world, held in that world's service table. Each function reaches it through State(); with no
 * current world, queries give false or zero and changes do nothing. CollectLines and RunGuiHooks
 * don't look at the flag, so a caller that wants hidden to mean idle must test Visible() first.
 */
#include "platform/debug/DebugOverlay.h"

#include <algorithm>
#include <exception>

#include "platform/core/Delegate.h"
#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

struct OverlayState {
    struct Line {
        int token;
        DebugOverlay::LineSource fn;
    };
    std::vector<Line> lines;
    Delegate<DebugGui&> hooks;
    // Starts at 1 because AddLine returns 0 when there is no world.
    int nextToken = 1;
    bool visible = false;
};

OverlayState* State() {
    EngineServices* const services = detail::CurrentServices();
    return services != nullptr ? &services->services.Get<OverlayState>() : nullptr;
}

}  // namespace

bool DebugOverlay::Visible() {
    const OverlayState* const state = State();
    return state != nullptr && state->visible;
}

void DebugOverlay::SetVisible(bool visible) {
    if (OverlayState* state = State()) state->visible = visible;
}

void DebugOverlay::Toggle() {
    if (OverlayState* state = State()) state->visible = !state->visible;
}

std::size_t DebugOverlay::LineCount() {
    const OverlayState* const state = State();
    return state != nullptr ? state->lines.size() : 0;
}

std::size_t DebugOverlay::HookCount() {
    const OverlayState* const state = State();
    return state != nullptr ? state->hooks.Count() : 0;
}

int DebugOverlay::AddLine(LineSource line) {
    OverlayState* const state = State();
    if (state == nullptr) return 0;
    const int token = state->nextToken++;
    // An empty source uses up a token but isn't stored: with nextToken at 3 the caller gets 3, and
    // RemoveLine(3) later matches nothing.
    if (line) state->lines.push_back({token, std::move(line)});
    return token;
}

void DebugOverlay::RemoveLine(int token) {
    if (OverlayState* state = State())
        std::erase_if(state->lines, [token](const OverlayState::Line& e) { return e.token == token; });
}

int DebugOverlay::AddGuiHook(GuiHook hook) {
    OverlayState* const state = State();
    if (state == nullptr) return 0;
    if (!hook) return state->hooks.Add(nullptr);
    // One hook that throws is logged and the next still runs.
    return state->hooks.Add([hook = std::move(hook)](DebugGui& gui) {
        try {
            hook(gui);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a debug overlay hook: ") + e.what());
        }
    });
}

// Hook tokens come from the delegate, not from nextToken, so a line's token must not be passed
// here.
void DebugOverlay::RemoveGuiHook(int token) {
    if (OverlayState* state = State()) state->hooks.Remove(token);
}

void DebugOverlay::CollectLines(std::vector<std::string>& out) {
    out.clear();
    OverlayState* const state = State();
    if (state == nullptr) return;
    // By index: a source may add or remove lines.
    for (std::size_t i = 0; i < state->lines.size(); ++i) {
        try {
            out.push_back(state->lines[i].fn());
        } catch (const std::exception& e) {
            // The error text takes the failed source's place, so later lines still appear in
            // order.
            out.push_back(std::string("(error: ") + e.what() + ")");
        }
    }
}

void DebugOverlay::RunGuiHooks(DebugGui& gui) {
    if (OverlayState* state = State()) state->hooks.Invoke(gui);
}

void DebugOverlay::Clear() {
    if (OverlayState* state = State()) {
        // nextToken keeps counting, so a token from before the clear can't remove a line added
        // after it. Visibility also stays as it was.
        state->lines.clear();
        state->hooks.Clear();
    }
}

}  // namespace engine
