#include "framework/resource/ResourceCollection.h"

#include <exception>
#include <string>
#include <utility>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/resource/WaitForCoroutine.h"
#include "framework/utils/Extend.h"

namespace MOLVE::Manager {
namespace {

// One failing listener must not keep the loading screen waiting for ever.
template <typename Fn>
void Guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        Extend::Error(std::string("ResourceCollection: a ") + what + " callback threw: " + error.what());
    } catch (...) {
        Extend::Error(std::string("ResourceCollection: a ") + what + " callback threw");
    }
}

}  // namespace

void ResourceCollection::Regist(IResource& resource, std::int32_t order) {
    ResourceMap[order].push_back(&resource);
    ++totalProgress;
}

// Each callback carries its own guard, so one that throws does not end the report for the rest.
void ResourceCollection::RegistOnLoadAction(LoadAction action) {
    onLoad.Add([action = std::move(action)](std::int32_t loaded, std::int32_t total) {
        Guarded("progress", [&] { action(loaded, total); });
    });
}

void ResourceCollection::RegistOnCompleteAction(CompleteAction action) {
    onComplete.Add([action = std::move(action)] { Guarded("completion", action); });
}

bool ResourceCollection::IsLoading() {
    if (m_Running && m_Batch.IsDone()) {
        // The batch was cut short (stopped, or a loader failed to start): what it took is gone.
        m_Running = false;
        totalProgress -= m_BatchTotal;
        m_BatchTotal = 0;
    }
    return m_Running;
}

void ResourceCollection::Load() {
    if (IsLoading()) {
        Extend::Warn("ResourceCollection: Load() ignored, a batch is still loading");
        return;
    }
    if (totalProgress == 0) {
        Extend::Log(Extend::Colorful("无加载项", engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
        ReportComplete();
        return;
    }
    Extend::Log(Extend::Colorful("加载完成", engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));
    m_Running = true;
    m_BatchTotal = totalProgress;
    m_Batch = MOLVE::Coroutine::CoroutineManager::Instance()->Start(
        RunBatch(std::move(ResourceMap), totalProgress));
    ResourceMap.clear();
}

MOLVE::Coroutine::Routine ResourceCollection::RunBatch(Batch batch, std::int32_t total) {
    std::int32_t loaded = 0;
    for (auto& [order, loaders] : batch) {
        for (IResource* loader : loaders) {
            WaitForCoroutine loading(MOLVE::Coroutine::CoroutineManager::Instance()->Start(loader->Load()));
            co_yield loading;
            ++loaded;
            ReportLoaded(loaded, total);
        }
        co_yield nullptr;
    }
    totalProgress -= total;
    m_BatchTotal = 0;
    m_Running = false;
    ReportComplete();
}

void ResourceCollection::ReportLoaded(std::int32_t loaded, std::int32_t total) {
    onLoad.Invoke(loaded, total);
}

void ResourceCollection::ReportComplete() {
    onComplete.Invoke();
}

}  // namespace MOLVE::Manager
