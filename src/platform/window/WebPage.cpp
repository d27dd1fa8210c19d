#include "platform/window/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
EM_JS(int, crowdbus_overlay_requested, (), {
    return Module.crowdbusOverlay ? 1 : 0;
});
EM_JS(void, crowdbus_first_frame, (), {
    if (Module.crowdbusFirstFrame) Module.crowdbusFirstFrame();
});
EM_JS(void, crowdbus_saves_changed, (), {
    if (Module.crowdbusSavesChanged) Module.crowdbusSavesChanged();
});
// Resolves on the next animation frame, or when the tab is hidden or shown (animation frames stop
// while it is hidden), or after a tenth of a second when it already is. While main waits the
// runtime is kept alive; when main at last returns (after a wait), its code ends the program as a
// return from main does.
EM_ASYNC_JS(void, crowdbus_wait_frame, (), {
    if (!Asyncify.asyncPromiseHandlers) {
        Asyncify.asyncPromiseHandlers = {
            resolve: function(code) {
                try {
                    exit(code);
                } catch (e) {
                    if (!(e instanceof ExitStatus)) throw e;
                }
            },
            reject: function(error) { throw error; }
        };
    }
    // The page may count how long each frame kept the main thread (the game's code and its GL
    // calls), apart from the wait for the browser's compositor and rasteriser.
    var now = performance.now();
    if (Module.crowdbusFrameWork && Module.crowdbusFrameStart !== undefined)
        Module.crowdbusFrameWork(now - Module.crowdbusFrameStart);
    runtimeKeepalivePush();
    await new Promise(function(resolve) {
        if (document.hidden) { setTimeout(resolve, 100); return; }
        var done = false;
        function finish() {
            if (done) return;
            done = true;
            document.removeEventListener("visibilitychange", finish);
            resolve();
        }
        document.addEventListener("visibilitychange", finish);
        requestAnimationFrame(finish);
    });
    runtimeKeepalivePop();
    Module.crowdbusFrameStart = performance.now();
});
EM_JS(void, crowdbus_vibrate, (int first, int gap, int second), {
    if (!navigator.vibrate) return;
    try {
        navigator.vibrate(second > 0 ? [first, gap, second] : first);
    } catch (e) {
    }
});
// clang-format on
#endif

namespace engine {
namespace web {

#ifdef __EMSCRIPTEN__
bool OverlayRequested() {
    return crowdbus_overlay_requested() != 0;
}
void FirstFrameShown() {
    crowdbus_first_frame();
}
void SavesChanged() {
    crowdbus_saves_changed();
}
void WaitForNextFrame() {
    crowdbus_wait_frame();
}
#else
bool OverlayRequested() {
    return false;
}
void FirstFrameShown() {}
void SavesChanged() {}
void WaitForNextFrame() {}
#endif

namespace {
void Vibrate(int first, int gap = 0, int second = 0) {
#ifdef __EMSCRIPTEN__
    crowdbus_vibrate(first, gap, second);
#else
    (void)first, (void)gap, (void)second;
#endif
}
}  // namespace

}  // namespace web

// Phones' haptic engines play shapes the vibration API cannot; lengths stand in for strength and
// a double pulse for the notification kinds.
void WebHaptics::Play(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection:
            web::Vibrate(8);
            break;
        case HapticTypes::LightImpact:
            web::Vibrate(12);
            break;
        case HapticTypes::SoftImpact:
            web::Vibrate(16);
            break;
        case HapticTypes::MediumImpact:
            web::Vibrate(22);
            break;
        case HapticTypes::RigidImpact:
            web::Vibrate(28);
            break;
        case HapticTypes::HeavyImpact:
            web::Vibrate(40);
            break;
        case HapticTypes::Success:
            web::Vibrate(20, 60, 20);
            break;
        case HapticTypes::Warning:
            web::Vibrate(30, 80, 30);
            break;
        case HapticTypes::Failure:
            web::Vibrate(45, 80, 45);
            break;
        case HapticTypes::None:
            break;
    }
}

void WebHaptics::StartContinuous(float intensity, float sharpness, float duration) {
    (void)sharpness;
    if (intensity <= 0.0f || duration <= 0.0f) return;
    // Ten minutes at most: a vibration is not meant to outlast the level.
    const float ms = duration > 600.0f ? 600000.0f : duration * 1000.0f;
    web::Vibrate(static_cast<int>(ms));
}

void WebHaptics::StopContinuous() {
    web::Vibrate(0);
}

}  // namespace engine
