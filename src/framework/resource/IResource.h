#pragma once

#include <cstdint>

#include "framework/coroutine/Routine.h"

namespace MOLVE::Manager {

// A loader run by ResourceCollection.
class IResource {
public:
    virtual ~IResource() = default;
    // The loader's own order number; the collection goes by the one given to Regist.
    virtual std::int32_t order() const = 0;
    // The stepped routine that does the loading.
    virtual MOLVE::Coroutine::Routine Load() = 0;

protected:
    IResource() = default;
    IResource(const IResource&) = default;
    IResource& operator=(const IResource&) = default;
};

}  // namespace MOLVE::Manager
