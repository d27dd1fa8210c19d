#include "flow/game/SplashPolicy.h"

#include "platform/core/WorldLocal.h"

namespace Korvane::Core {

namespace {
struct SplashState {
    bool allowed = false;
    bool shown = false;
};
engine::WorldLocal<SplashState, struct SplashStateTag> s_State;
}  // namespace

void SplashPolicy::Allow(bool allowed) {
    s_State->allowed = allowed;
}

bool SplashPolicy::Allowed() {
    return s_State->allowed;
}

bool SplashPolicy::TakeShow() {
    SplashState& state = s_State.Get();
    if (!state.allowed || state.shown) return false;
    state.shown = true;
    return true;
}

}  // namespace Korvane::Core
