#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "framework/pool/IPool.h"
#include "framework/pool/PoolBase.h"
#include "framework/pool/PoolLog.h"
#include "framework/pool/PoolQueue.h"
#include "framework/pool/PoolResult.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"

namespace MOLVE::Manager {

// What a typed pool holds: a component told about hand-out and return.
template <typename T>
concept PooledComponent = std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPool, T>;

// A pool of one key. Pool<> holds whole scene objects; Pool<T> holds components that implement
// IPool and are told when they are handed out and taken back.
//
// The queue is not a free list: a newly made instance is queued at once while in use, every
// return queues it again, and acquiring takes out one entry of an inactive instance. Entries of
// instances in use are rotated to the back.
template <typename T = engine::GameObject>
class Pool final : public PoolBase {
    static constexpr bool kTyped = !std::is_same_v<T, engine::GameObject>;
    static_assert(!kTyped || PooledComponent<T>, "a typed pool holds components that implement IPool");

public:
    Pool() = default;

    Pool& Init(engine::Transform* root, std::string_view key, int max = kDefaultMaxCount) {
        pool.Clear();
        name = std::string(key);
        maxCount = max;
        poolParent = engine::GameObject::Create(name, root);
        return *this;
    }

    // A pool whose object went with its root (the root was destroyed) gets a new one.
    void EnsureParent(engine::Transform& root) {
        if (!poolParent) poolParent = engine::GameObject::Create(name, &root);
    }

    PoolResult TryGetFree(T*& found) {
        found = nullptr;
        for (std::size_t i = 0; i < pool.Count(); ++i) {
            engine::Ref<T> entry = pool.Dequeue();
            T* instance = entry.Get();
            if (instance == nullptr) continue;
            engine::GameObject& object = ObjectOf(*instance);
            if (!object.ActiveSelf()) {
                object.SetActive(true);
                if constexpr (kTyped) instance->Wake();
                found = instance;
                return PoolResult::Found;
            }
            pool.Enqueue(entry);
        }
        if (pool.Count() < static_cast<std::size_t>(maxCount > 0 ? maxCount : 0)) return PoolResult::MayMake;
        if (TakeOverflowNotice()) PoolLog::Red(ClassName() + "超过最大个数");
        return PoolResult::Refused;
    }

    // A free instance, or a new copy of the template at `path`; null when refused or nothing loads.
    T* Instantiate(std::string_view path) {
        T* found = nullptr;
        const PoolResult result = TryGetFree(found);
        if (result != PoolResult::MayMake) return found;
        const std::string file(path);
        const T* source = engine::Resources::Load<T>(file);
        if (source == nullptr) {
            PoolLog::Yellow(file + " 下 " + LoadName() + " 错误！");
            return nullptr;
        }
        return Make(*source);
    }

    T* Instantiate(const T& target) {
        T* found = nullptr;
        const PoolResult result = TryGetFree(found);
        if (result != PoolResult::MayMake) return found;
        return Make(target);
    }

    void Destory(T& instance) {
        if (!instance.IsAlive()) return;
        if constexpr (kTyped) {
            instance.Recycle();
            if (!instance.IsAlive()) return;
        }
        engine::GameObject& object = ObjectOf(instance);
        // Switched off before it moves, so an instance under an inactive parent is not enabled on
        // the way into the pool.
        object.SetActive(false);
        if (!object.IsAlive()) return;
        object.transform().SetParent(poolParent ? &poolParent->transform() : nullptr, true);
        pool.Enqueue(engine::Ref<T>(&instance));
    }

    void Free() override {
        while (!pool.Empty()) {
            if (T* instance = pool.Dequeue().Get()) engine::Destroy(&ObjectOf(*instance));
        }
        if (engine::GameObject* parent = poolParent.Get()) {
            RescueHandedOut(*parent);
            engine::Destroy(parent);
        }
        poolParent.Reset();
        maxCount = 0;
    }

    static std::string ClassName() {
        if constexpr (kTyped) {
            return std::string(engine::QualifiedTypeName<Pool<T>>());
        } else {
            return "MOLVE::Manager::Pool";
        }
    }

    static engine::GameObject& ObjectOf(T& instance) {
        if constexpr (kTyped) {
            return instance.gameObject();
        } else {
            return instance;
        }
    }

    PoolQueue<engine::Ref<T>> pool;
    // The key: the pool object's name and every instance's name.
    std::string name;

private:
    std::string LoadName() const {
        if constexpr (kTyped) {
            return engine::ShortTypeName<T>();
        } else {
            return name;
        }
    }

    T* Make(const T& source) {
        T* copy = Copy(source);
        if (copy == nullptr) return nullptr;
        ObjectOf(*copy).SetName(name);
        pool.Enqueue(engine::Ref<T>(copy));
        if constexpr (kTyped) copy->Wake();
        return copy;
    }

    static T* Copy(const T& source) {
        if constexpr (kTyped) {
            return engine::Instantiate<T>(source);
        } else {
            return engine::Instantiate(source);
        }
    }

    // Instances handed out without a parent of their own still sit under the pool object; they
    // have no entry, so they outlive the pool and move up to the root.
    static void RescueHandedOut(engine::GameObject& parent) {
        engine::Transform* root = parent.transform().Parent();
        const auto& children = parent.Children();
        for (std::size_t i = children.size(); i-- > 0;) {
            engine::GameObject& child = *children[i];
            if (child.IsAlive()) child.transform().SetParent(root, true);
        }
    }
};

}  // namespace MOLVE::Manager
