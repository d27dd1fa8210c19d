#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Korvane::Core {

// Hosts the game flow's routines on one hidden object that survives scene changes.
class Coroutines {
public:
    class CoroutineHelper final : public engine::Component {};

    static CoroutineHelper* Instance();
    static engine::RoutineHandle StartCoroutine(engine::Routine routine);
    // Stops a set handle and empties the caller's copy; an empty handle is left alone.
    static void StopCoroutine(engine::RoutineHandle& handle);
    static bool IsRunning(engine::RoutineHandle handle);

private:
    static inline engine::Ref<CoroutineHelper> s_Instance;
};

}  // namespace Korvane::Core
