#pragma once

#include <cstdint>

#include "platform/services/Haptics.h"

namespace engine {

// What the browser page adds to the window backend; every call does nothing on the desktop.
namespace web {

// The page asked for the debug overlay (?overlay=1).
bool OverlayRequested();
// The page learns that the first frame is on the canvas (its loading bar goes).
void FirstFrameShown();
// The store wrote its file this frame: the page copies the save folder to the browser's storage.
void SavesChanged();
// Hands control back to the browser until its next animation frame (a tenth of a second while
// the tab is hidden, so the pause notice still arrives). Returns at once on the desktop.
void WaitForNextFrame();

}  // namespace web

// Haptics through the page's vibration API, where the browser has one.
class WebHaptics final : public Haptics {
public:
    void Play(HapticTypes type) override;
    void StartContinuous(float intensity, float sharpness, float duration) override;
    void StopContinuous() override;
};

}  // namespace engine
