#pragma once

#include <cstdint>

namespace MOLVE::Coroutine {

class CoroutineManager;

// The handle CoroutineManager::Start hands back: a small value ({slot, generation}) that stays safe
// to keep, copy and use after its routine has ended; it then simply reads as done.
class Coroutine final {
public:
    Coroutine() = default;

    // One step of the routine, as a scheduler pass does it: false once the routine has ended (or the
    // handle is empty or stopped); true while it waits or after it ran to its next suspension.
    bool MoveNext() const;
    // Empties the routine; the scheduler drops the handle at its next step.
    void Stop() const;
    // True once the routine has ended or was stopped, and for an empty or outdated handle.
    bool IsDone() const;

    bool operator==(const Coroutine& other) const = default;

private:
    friend class CoroutineManager;
    Coroutine(CoroutineManager* manager, std::uint32_t slot, std::uint32_t generation)
        : m_Manager(manager), m_Slot(slot), m_Generation(generation) {}

    CoroutineManager* m_Manager = nullptr;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
};

}  // namespace MOLVE::Coroutine
