#pragma once

#include <cstdint>

namespace MOLVE::Coroutine {

// The length the stepped scheduler takes one step to last, whatever the real frame time.
class Time {
public:
    static constexpr float deltaTime = 0.02f;
    static constexpr std::int32_t deltaMilTime = 20;
};

}  // namespace MOLVE::Coroutine
