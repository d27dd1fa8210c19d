#pragma once

#include <string>

#include "platform/core/World.h"

namespace engine {

// Draws the live scenes once per frame. The null renderer draws nothing (headless runs).
class Renderer : public FramePresenter {
public:
    void Render(World& world) override = 0;
    // Writes the last drawn frame as a PNG; false when there is nothing to capture (headless).
    virtual bool CaptureScreenshot(const std::string& /*pngPath*/) { return false; }
    // While a scene is torn down and the next one built, the screen keeps the last finished frame
    // (at most a few seconds) instead of showing the half-built world...
    virtual void HoldFrame() {}
    // ...and then dissolves from it into the live frames over `dissolveSeconds` of real time.
    virtual void ReleaseFrame(float /*dissolveSeconds*/) {}
};

class NullRenderer final : public Renderer {
public:
    void Render(World& /*world*/) override { ++m_Frames; }
    long Frames() const { return m_Frames; }

private:
    long m_Frames = 0;
};

}  // namespace engine
