#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {
namespace {
World::SceneData* Data(int handle) {
    if (handle == 0 || !World::Exists()) return nullptr;
    return World::Get().FindScene(handle);
}
const std::string kEmpty;
}  // namespace

bool Scene::IsValid() const {
    return Data(m_Handle) != nullptr;
}
bool Scene::IsLoaded() const {
    const auto* d = Data(m_Handle);
    return d != nullptr && d->loaded;
}
const std::string& Scene::Name() const {
    const auto* d = Data(m_Handle);
    return d != nullptr ? d->name : kEmpty;
}
const std::string& Scene::Path() const {
    const auto* d = Data(m_Handle);
    return d != nullptr ? d->path : kEmpty;
}
int Scene::BuildIndex() const {
    const auto* d = Data(m_Handle);
    return d != nullptr ? d->buildIndex : -1;
}
int Scene::RootCount() const {
    const auto* d = Data(m_Handle);
    if (d == nullptr) return 0;
    int n = 0;
    for (const auto& r : d->roots)
        if (r->IsAlive()) ++n;
    return n;
}
void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
    out.clear();
    const auto* d = Data(m_Handle);
    if (d == nullptr) return;
    for (const auto& r : d->roots)
        if (r->IsAlive()) out.push_back(r.get());
}

}  // namespace engine
