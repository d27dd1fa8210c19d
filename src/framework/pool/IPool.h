#pragma once

namespace MOLVE::Manager {

// Told by its pool when it is handed out and when it is taken back.
class IPool {
public:
    virtual ~IPool() = default;
    // Just handed out, newly made or reused; enable handlers have already run.
    virtual void Wake() = 0;
    // Being taken back; disable handlers run after this.
    virtual void Recycle() = 0;

protected:
    IPool() = default;
    IPool(const IPool&) = default;
    IPool& operator=(const IPool&) = default;
};

}  // namespace MOLVE::Manager
