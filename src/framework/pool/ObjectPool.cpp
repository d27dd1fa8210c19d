#include "framework/pool/ObjectPool.h"

#include "framework/utils/Extend.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {
namespace {

constexpr std::string_view kRootName = "[ObjectPool]";

engine::GameObject* FindActive(engine::GameObject& object, std::string_view name) {
    if (!object.IsAlive() || !object.ActiveSelf()) return nullptr;
    if (object.Name() == name && !object.Hidden()) return &object;
    for (const auto& child : object.Children())
        if (engine::GameObject* found = FindActive(*child, name)) return found;
    return nullptr;
}

engine::GameObject* FindActiveInScenes(std::string_view name) {
    for (const auto& scene : engine::World::Get().Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (const auto& object : scene->roots)
            if (engine::GameObject* found = FindActive(*object, name)) return found;
    }
    return nullptr;
}

}  // namespace

engine::GameObject* ObjectPool::Root() {
    if (GameObject* live = root.Get()) return live;
    GameObject* found = FindActiveInScenes(kRootName);
    if (found == nullptr) {
        found = Extend::DontDestory(GameObject::Create(std::string(kRootName)));
    }
    root = found;
    return found;
}

std::string_view ObjectPool::KeyOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ObjectPool::SetParent(GameObject& object, Transform* parent) {
    if (parent != nullptr) object.transform().SetParent(parent, true);
}

void ObjectPool::SetPose(GameObject& object, const Vector3& position, const Quaternion& rotation,
                         Space space) {
    // A rotation left at its all-zero default means no rotation.
    const Quaternion turned = engine::Quat::Normalized(rotation);
    Transform& transform = object.transform();
    if (space == Space::Self) {
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(turned);
    } else {
        transform.SetPositionAndRotation(position, turned);
    }
}

Pool<>& ObjectPool::ScenePool(std::string_view key) {
    GameObject& poolRoot = *Root();
    auto it = SceneObjectMap.find(key);
    if (it == SceneObjectMap.end()) {
        auto pool = std::make_unique<Pool<>>();
        pool->Init(&poolRoot.transform(), key, PoolBase::kDefaultMaxCount);
        it = SceneObjectMap.emplace(std::string(key), std::move(pool)).first;
    }
    it->second->EnsureParent(poolRoot.transform());
    return *it->second;
}

engine::GameObject* ObjectPool::Instantiate(std::string_view path) {
    return ScenePool(KeyOfPath(path)).Instantiate(path);
}

engine::GameObject* ObjectPool::Instantiate(std::string_view path, Transform* parent) {
    return PlaceParented(Instantiate(path), parent);
}

engine::GameObject* ObjectPool::Instantiate(std::string_view path, const Vector3& position,
                                            const Quaternion& rotation) {
    return PlacePosed(Instantiate(path), position, rotation);
}

engine::GameObject* ObjectPool::Instantiate(std::string_view path, const Vector3& position,
                                            const Quaternion& rotation, Transform* parent, Space space) {
    return PlaceFully(Instantiate(path), position, rotation, parent, space);
}

engine::GameObject* ObjectPool::Instantiate(const GameObject& target) {
    return ScenePool(target.Name()).Instantiate(target);
}

engine::GameObject* ObjectPool::Instantiate(const GameObject& target, Transform* parent) {
    return PlaceParented(Instantiate(target), parent);
}

engine::GameObject* ObjectPool::Instantiate(const GameObject& target, const Vector3& position,
                                            const Quaternion& rotation) {
    return PlacePosed(Instantiate(target), position, rotation);
}

engine::GameObject* ObjectPool::Instantiate(const GameObject& target, const Vector3& position,
                                            const Quaternion& rotation, Transform* parent, Space space) {
    return PlaceFully(Instantiate(target), position, rotation, parent, space);
}

void ObjectPool::Destory(GameObject* go) {
    if (go == nullptr || !go->IsAlive()) return;
    ScenePool(go->Name()).Destory(*go);
}

void ObjectPool::RearmOverflowNotices() {
    for (auto& entry : ObjectPoolMap) entry.second->RearmOverflowNotice();
    for (auto& entry : SceneObjectMap) entry.second->RearmOverflowNotice();
}

void ObjectPool::Free(GameObject* go) {
    if (go == nullptr) return;
    const std::string& key = go->Name();
    const auto it = SceneObjectMap.find(key);
    if (it == SceneObjectMap.end()) {
        PoolLog::Red(key + " 池子不存在！");
        return;
    }
    std::unique_ptr<Pool<>> pool = std::move(it->second);
    SceneObjectMap.erase(it);
    pool->Free();
}

}  // namespace MOLVE::Manager
