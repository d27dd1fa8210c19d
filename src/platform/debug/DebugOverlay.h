#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/debug/DebugGui.h"

namespace engine {

// The debug overlay's content, shown over the game with F1 in windowed runs: frame time and draw
// calls, then one line per registered line source (the game's state, passenger counts, money...),
// then the registered immediate-mode hooks, each once per drawn frame. Headless, lines are only
// read on request and hooks never run, so game code may register them unconditionally.
// The content and the visibility belong to the current world: a new world starts with none, hidden.
// Without a world nothing is registered (the token is 0) and the overlay is hidden.
class DebugOverlay {
public:
    using LineSource = std::function<std::string()>;
    using GuiHook = std::function<void(DebugGui&)>;

    // Returns a token for removal.
    static int AddLine(LineSource line);
    static void RemoveLine(int token);
    static int AddGuiHook(GuiHook hook);
    static void RemoveGuiHook(int token);

    static bool Visible();
    static void SetVisible(bool visible);
    static void Toggle();

    // Each line source's current text, in registration order; a source that throws shows its error.
    static void CollectLines(std::vector<std::string>& out);
    // Runs every hook once, in registration order. Hooks may add or remove hooks while they run:
    // one added now runs from the next pass on, one removed does not run again.
    static void RunGuiHooks(DebugGui& gui);

    static std::size_t LineCount();
    static std::size_t HookCount();
    // Forgets every line and hook.
    static void Clear();
};

}  // namespace engine
