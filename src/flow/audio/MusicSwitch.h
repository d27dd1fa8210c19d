#pragma once

namespace Korvane::Runner {

// The music switch the player toggles. What shows it (the settings panel) implements this, so the
// audio reads the switch without knowing the panels, which sit above it.
class MusicSwitch {
public:
    virtual bool MusicOn() const = 0;

protected:
    MusicSwitch() = default;
    MusicSwitch(const MusicSwitch&) = default;
    MusicSwitch& operator=(const MusicSwitch&) = default;
    ~MusicSwitch() = default;
};

}  // namespace Korvane::Runner
