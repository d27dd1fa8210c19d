#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/input/Touch.h"

namespace engine {

// Turns "finger down / moved / up at a position" notices into the frame's touch list with its
// phases. Every input source reports through one of these, so a scripted finger and a real one go
// through the same phases. Notices may arrive at any time before the frame's Update.
class TouchTracker {
public:
    // The mouse's left button, and the finger a script uses unless it names another.
    static constexpr int kMouseFinger = 0;

    // Room for a busy frame's notices, so a frame loop's first taps allocate nothing.
    TouchTracker();

    void Down(int finger, Vector2 position);
    void Move(int finger, Vector2 position);
    void Up(int finger);

    // Takes last frame's list and makes it this frame's: lifted fingers drop out, the rest rest
    // until a notice says otherwise, then the notices since the last Update apply in order.
    void Update(std::vector<Touch>& touches);

private:
    enum class Kind { Down, Move, Up };
    struct Notice {
        Kind kind;
        int finger;
        Vector2 position;
    };
    void Apply(const Notice& notice, std::vector<Touch>& touches);

    std::vector<Notice> m_Pending;
    std::vector<int> m_UpNextFrame;  // fingers that went down and up within one frame
};

}  // namespace engine
