#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Touch>::iterator FindFinger(std::vector<Touch>& touches, int finger) {
    return std::find_if(touches.begin(), touches.end(),
                        [finger](const Touch& t) { return t.fingerId == finger; });
}

}  // namespace

TouchTracker::TouchTracker() {
    m_Pending.reserve(16);
    m_UpNextFrame.reserve(4);
}

void TouchTracker::Down(int finger, Vector2 position) {
    m_Pending.push_back({Kind::Down, finger, position});
}
void TouchTracker::Move(int finger, Vector2 position) {
    m_Pending.push_back({Kind::Move, finger, position});
}
void TouchTracker::Up(int finger) {
    m_Pending.push_back({Kind::Up, finger, {0, 0}});
}

void TouchTracker::Update(std::vector<Touch>& touches) {
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    for (const int finger : m_UpNextFrame) {
        const auto touch = FindFinger(touches, finger);
        if (touch != touches.end()) touch->phase = TouchPhase::Ended;
    }
    m_UpNextFrame.clear();
    for (const Notice& notice : m_Pending) Apply(notice, touches);
    m_Pending.clear();
}

void TouchTracker::Apply(const Notice& notice, std::vector<Touch>& touches) {
    const auto touch = FindFinger(touches, notice.finger);
    switch (notice.kind) {
        case Kind::Down:
            if (touch == touches.end())
                touches.push_back(Touch{notice.finger, notice.position, {0, 0}, TouchPhase::Began});
            break;
        case Kind::Move:
            // A finger lifted in this frame stays lifted.
            if (touch != touches.end() && touch->phase != TouchPhase::Ended) {
                touch->deltaPosition += notice.position - touch->position;
                touch->position = notice.position;
                if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
            }
            break;
        case Kind::Up:
            if (touch == touches.end()) break;
            // Down in this very frame: the press is seen now and the release next frame, so no
            // press is lost.
            if (touch->phase == TouchPhase::Began) {
                m_UpNextFrame.push_back(notice.finger);
            } else {
                touch->phase = TouchPhase::Ended;
            }
            break;
    }
}

}  // namespace engine
