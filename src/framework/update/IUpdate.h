#pragma once

namespace MOLVE::Manager {

// Per-frame work called by the update dispatcher instead of by the engine.
class IUpdate {
public:
    virtual ~IUpdate() = default;
    virtual void GameUpdate() = 0;

protected:
    IUpdate() = default;
    IUpdate(const IUpdate&) = default;
    IUpdate& operator=(const IUpdate&) = default;
};

}  // namespace MOLVE::Manager
