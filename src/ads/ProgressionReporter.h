#pragma once

#include <cstdint>

#include "flow/events/GenericGameEventListener.h"
#include "platform/core/Component.h"

// Reports each level's progression to analytics: a start when the level number moves to it, then
// one complete (the win event) or fail (the lose event). The win event is raised every frame
// while the bus waits at the end, so only the first of each level counts.
class ProgressionReporter final : public engine::Component {
public:
    Korvane::Core::GenericGameEventListener m_WinEvent;
    Korvane::Core::GenericGameEventListener m_LoseEvent;

    void Start() override;
    void OnDestroy() override;

private:
    void Finish(bool won);
    std::int32_t m_Level = -1;
    bool m_Finished = true;
    int m_WinToken = 0;
    int m_LoseToken = 0;
};
