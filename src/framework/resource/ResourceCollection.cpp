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

void ResourceCollection::RegistOnLoadAction(LoadAction action) {
    onLoad.push_back(std::move(action));
}

void ResourceCollection::RegistOnCompleteAction(CompleteAction action) {
    onComplete.push_back(std::move(action));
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
    for (std::size_t i = 0; i < onLoad.size(); ++i) Guarded("progress", [&] { onLoad[i](loaded, total); });
}

void ResourceCollection::ReportComplete() {
    for (std::size_t i = 0; i < onComplete.size(); ++i) Guarded("completion", [&] { onComplete[i](); });
}

}  // namespace MOLVE::Manager
