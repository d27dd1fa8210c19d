#pragma once

#include <cstdint>

namespace engine {

// Names one routine started on a RoutineHost. A handle outlives its routine safely: once the routine
// has ended, its slot's generation moves on and the host reads the handle as not running, even after
// the slot has been reused. A handle only means something to the host that returned it.
class RoutineHandle {
public:
    constexpr RoutineHandle() = default;

    constexpr std::uint32_t Id() const { return m_Id; }
    constexpr std::uint32_t Generation() const { return m_Generation; }

    // Set means "was returned for a started routine"; whether it still runs is the host's answer.
    constexpr explicit operator bool() const { return m_Generation != 0; }
    constexpr bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineHost;
    constexpr RoutineHandle(std::uint32_t id, std::uint32_t generation)
        : m_Id(id), m_Generation(generation) {}

    std::uint32_t m_Id = 0;
    // Generations of live slots start at 1, so 0 is free to mean empty.
    std::uint32_t m_Generation = 0;
};

}  // namespace engine
