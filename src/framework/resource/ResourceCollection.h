#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/coroutine/Coroutine.h"
#include "framework/coroutine/Routine.h"
#include "framework/resource/IResource.h"
#include "framework/singleton/Singleton.h"
#include "platform/core/Delegate.h"

namespace MOLVE::Manager {

// Runs a batch of loaders on the stepped scheduler, order number by order number (ascending; in
// registration order within one), and reports progress and completion, e.g. to a loading screen.
// Each loader is reported once its routine has ended.
//
// Loaders are not owned: a registered loader must outlive the batch that runs it.
class ResourceCollection final : public Singleton<ResourceCollection> {
public:
    using LoadAction = std::function<void(std::int32_t loaded, std::int32_t total)>;
    using CompleteAction = std::function<void()>;

    // The same loader registered twice runs twice. A loader registered while a batch runs waits
    // for the next batch.
    void Regist(IResource& resource, std::int32_t order);
    // Callbacks stay registered across batches.
    void RegistOnLoadAction(LoadAction onLoad);
    void RegistOnCompleteAction(CompleteAction onComplete);
    // Starts the batch; with nothing registered, completes at once inside the call. Ignored (and
    // logged) while a batch runs.
    void Load();

    bool IsLoading();
    std::int32_t totalProgress = 0;

private:
    friend class Singleton<ResourceCollection>;
    ResourceCollection() = default;

    using Batch = std::map<std::int32_t, std::vector<IResource*>>;

    MOLVE::Coroutine::Routine RunBatch(Batch batch, std::int32_t total);
    void ReportLoaded(std::int32_t loaded, std::int32_t total);
    void ReportComplete();

    // Kept sorted by ascending order number.
    Batch ResourceMap;
    // A callback registered while the list is being called is called in that same report.
    engine::Delegate<std::int32_t, std::int32_t> onLoad{engine::DelegateMode::Growing};
    engine::Delegate<> onComplete{engine::DelegateMode::Growing};

    MOLVE::Coroutine::Coroutine m_Batch;
    std::int32_t m_BatchTotal = 0;
    bool m_Running = false;
};

}  // namespace MOLVE::Manager
