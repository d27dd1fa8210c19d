#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/debug/DebugGui.h"

namespace engine {

// The debug overlay's content, shown over the game with F1 in windowed runs: frame time and draw
// calls, then one line per registered line source (the game's state, passenger counts, money...),
// then the registered immediate-mode hooks, each once per drawn frame. Headless, lines are only
// read on request and hooks never run, so game code may register them unconditionally.
class DebugOverlay {
public:
    using LineSource = std::function<std::string()>;
    using GuiHook = std::function<void(DebugGui&)>;

    // Returns a token for removal.
    static int AddLine(LineSource line);
    static void RemoveLine(int token);
    static int AddGuiHook(GuiHook hook);
    static void RemoveGuiHook(int token);

    static bool Visible() { return s_Visible; }
    static void SetVisible(bool visible) { s_Visible = visible; }
    static void Toggle() { s_Visible = !s_Visible; }

    // Each line source's current text, in registration order; a source that throws shows its error.
    static void CollectLines(std::vector<std::string>& out);
    // Runs every hook once, in registration order. Hooks may add or remove hooks while they run:
    // one added now runs from the next pass on, one removed does not run again.
    static void RunGuiHooks(DebugGui& gui);

    static std::size_t LineCount() { return s_Lines.size(); }
    static std::size_t HookCount() { return s_Hooks.Count(); }
    // Forgets every line and hook (a world ending, tests).
    static void Clear();

private:
    struct Line {
        int token;
        LineSource fn;
    };
    static inline std::vector<Line> s_Lines;
    static inline Delegate<DebugGui&> s_Hooks;
    static inline int s_NextToken = 1;
    static inline bool s_Visible = false;
};

}  // namespace engine
