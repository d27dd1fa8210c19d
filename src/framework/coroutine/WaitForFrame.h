#pragma once

#include <cstdint>

#include "framework/coroutine/IWait.h"

namespace MOLVE::Coroutine {

// Lasts a number of steps (one for anything up to 1). Unlike WaitForSeconds it does not rearm: once
// over, it stays over.
class WaitForFrame final : public IWait {
public:
    explicit WaitForFrame(std::int32_t frame) : waitFrame(frame) {}

    bool Tick() override;

    std::int32_t waitFrame;
};

}  // namespace MOLVE::Coroutine
