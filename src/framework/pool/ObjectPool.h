#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/pool/Pool.h"
#include "framework/pool/PoolBase.h"
#include "framework/pool/PoolLog.h"
#include "framework/pool/Space.h"
#include "framework/singleton/Singleton.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"

namespace MOLVE::Manager {

// Named pools of deactivated instances, waiting under "[ObjectPool]", which survives scene
// changes. A resource path is keyed by its part after the last "/", a template by its name, and
// a returned instance by its own name, so instances keep the key as their name while pooled.
//
// Scene objects and typed components have separate maps: one key may name one of each.
class ObjectPool : public Singleton<ObjectPool> {
public:
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;
    using Transform = engine::Transform;
    using GameObject = engine::GameObject;

    GameObject* Root();

    // Scene objects. Every form returns null when the pool refuses or nothing loads; the
    // placement then does nothing.
    GameObject* Instantiate(std::string_view path);
    GameObject* Instantiate(std::string_view path, Transform* parent);
    GameObject* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation);
    GameObject* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                            Transform* parent, Space space = Space::World);
    GameObject* Instantiate(const GameObject& target);
    GameObject* Instantiate(const GameObject& target, Transform* parent);
    GameObject* Instantiate(const GameObject& target, const Vector3& position, const Quaternion& rotation);
    GameObject* Instantiate(const GameObject& target, const Vector3& position, const Quaternion& rotation,
                            Transform* parent, Space space = Space::World);
    void Destory(GameObject* go);
    void Free(GameObject* go);
    // Every pool may report being full once more (the game calls it as each level is built).
    void RearmOverflowNotices();

    // Components that implement IPool, told on hand-out (Wake) and return (Recycle).
    template <PooledComponent T>
    T* Instantiate(std::string_view path) {
        Pool<T>* pool = TypedPool<T>(KeyOfPath(path));
        return pool != nullptr ? pool->Instantiate(path) : nullptr;
    }
    template <PooledComponent T>
    T* Instantiate(std::string_view path, Transform* parent) {
        return PlaceParented(Instantiate<T>(path), parent);
    }
    template <PooledComponent T>
    T* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation) {
        return PlacePosed(Instantiate<T>(path), position, rotation);
    }
    template <PooledComponent T>
    T* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                   Transform* parent, Space space = Space::World) {
        return PlaceFully(Instantiate<T>(path), position, rotation, parent, space);
    }
    template <PooledComponent T>
    T* Instantiate(const T& target) {
        Pool<T>* pool = TypedPool<T>(target.gameObject().Name());
        return pool != nullptr ? pool->Instantiate(target) : nullptr;
    }
    template <PooledComponent T>
    T* Instantiate(const T& target, Transform* parent) {
        return PlaceParented(Instantiate<T>(target), parent);
    }
    template <PooledComponent T>
    T* Instantiate(const T& target, const Vector3& position, const Quaternion& rotation) {
        return PlacePosed(Instantiate<T>(target), position, rotation);
    }
    template <PooledComponent T>
    T* Instantiate(const T& target, const Vector3& position, const Quaternion& rotation, Transform* parent,
                   Space space = Space::World) {
        return PlaceFully(Instantiate<T>(target), position, rotation, parent, space);
    }

    template <PooledComponent T>
    void Destory(T* com) {
        if (com == nullptr || !com->IsAlive()) return;
        if (Pool<T>* pool = TypedPool<T>(com->gameObject().Name())) pool->Destory(*com);
    }

    template <PooledComponent T>
    void Free(T* com) {
        if (com == nullptr) return;
        const std::string& key = com->gameObject().Name();
        const auto it = ObjectPoolMap.find(key);
        if (it == ObjectPoolMap.end()) {
            PoolLog::Red(key + " 池子不存在！");
            return;
        }
        if (dynamic_cast<Pool<T>*>(it->second.get()) == nullptr) {
            PoolLog::WrongType(key, engine::ShortTypeName<T>());
            return;
        }
        std::unique_ptr<PoolBase> pool = std::move(it->second);
        ObjectPoolMap.erase(it);
        pool->Free();
    }

    // Every typed pool of exactly Pool<T>.
    template <PooledComponent T>
    std::vector<Pool<T>*> GetPoolType() {
        std::vector<Pool<T>*> found;
        for (auto& entry : ObjectPoolMap)
            if (auto* pool = dynamic_cast<Pool<T>*>(entry.second.get())) found.push_back(pool);
        return found;
    }

private:
    friend class Singleton<ObjectPool>;
    ObjectPool() = default;

    static std::string_view KeyOfPath(std::string_view path);
    static void SetParent(GameObject& object, Transform* parent);
    static void SetPose(GameObject& object, const Vector3& position, const Quaternion& rotation, Space space);

    Pool<>& ScenePool(std::string_view key);

    // Null (and logged) when the key already belongs to another component type.
    template <PooledComponent T>
    Pool<T>* TypedPool(std::string_view key) {
        GameObject& root = *Root();
        auto it = ObjectPoolMap.find(key);
        if (it == ObjectPoolMap.end()) {
            auto pool = std::make_unique<Pool<T>>();
            pool->Init(&root.transform(), key, PoolBase::kDefaultMaxCount);
            it = ObjectPoolMap.emplace(std::string(key), std::move(pool)).first;
        }
        auto* pool = dynamic_cast<Pool<T>*>(it->second.get());
        if (pool == nullptr) {
            PoolLog::WrongType(key, engine::ShortTypeName<T>());
            return nullptr;
        }
        pool->EnsureParent(root.transform());
        return pool;
    }

    template <typename Obj>
    static Obj* PlaceParented(Obj* instance, Transform* parent) {
        if (instance != nullptr) SetParent(Pool<Obj>::ObjectOf(*instance), parent);
        return instance;
    }
    template <typename Obj>
    static Obj* PlacePosed(Obj* instance, const Vector3& position, const Quaternion& rotation) {
        if (instance != nullptr) SetPose(Pool<Obj>::ObjectOf(*instance), position, rotation, Space::World);
        return instance;
    }
    template <typename Obj>
    static Obj* PlaceFully(Obj* instance, const Vector3& position, const Quaternion& rotation,
                           Transform* parent, Space space) {
        if (instance == nullptr) return nullptr;
        GameObject& object = Pool<Obj>::ObjectOf(*instance);
        SetParent(object, parent);
        SetPose(object, position, rotation, space);
        return instance;
    }

    std::map<std::string, std::unique_ptr<PoolBase>, std::less<>> ObjectPoolMap;
    std::map<std::string, std::unique_ptr<Pool<>>, std::less<>> SceneObjectMap;
    engine::Ref<GameObject> root;
};

}  // namespace MOLVE::Manager
