#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/pool/PoolBase.h"
#include "framework/pool/PoolLog.h"
#include "framework/pool/RPool.h"
#include "framework/singleton/Singleton.h"
#include "platform/core/TypeName.h"

namespace MOLVE::Manager {

// Pools of plain objects, one per type, keyed by the type's short name.
class ReferencePool : public Singleton<ReferencePool> {
public:
    template <typename K>
    std::shared_ptr<K> Instantiate() {
        RPool<K>* pool = FindOrMake<K>();
        return pool != nullptr ? pool->Instantiate() : nullptr;
    }

    // With an object: takes it back. Without one: lets the whole pool of K go.
    template <typename K>
    void Destory(std::shared_ptr<K> instance = nullptr) {
        const std::string key = engine::ShortTypeName<K>();
        const auto it = ReferenceMap.find(key);
        if (instance == nullptr) {
            if (it == ReferenceMap.end()) return;
            if (!Holds<K>(*it->second, key)) return;
            PoolLog::Yellow("释放" + key + "的所有引用");
            std::unique_ptr<PoolBase> pool = std::move(it->second);
            ReferenceMap.erase(it);
            pool->Free();
            return;
        }
        if (RPool<K>* pool = FindOrMake<K>()) pool->Destroy(std::move(instance));
    }

    template <typename K>
    std::vector<RPool<K>*> GetPoolType() {
        std::vector<RPool<K>*> found;
        for (auto& entry : ReferenceMap)
            if (auto* pool = dynamic_cast<RPool<K>*>(entry.second.get())) found.push_back(pool);
        return found;
    }

private:
    friend class Singleton<ReferencePool>;
    ReferencePool() = default;

    template <typename K>
    static bool Holds(PoolBase& pool, const std::string& key) {
        if (dynamic_cast<RPool<K>*>(&pool) != nullptr) return true;
        PoolLog::WrongType(key, engine::QualifiedTypeName<K>());
        return false;
    }

    // Two types of one short name cannot share a key; the later one is refused.
    template <typename K>
    RPool<K>* FindOrMake() {
        const std::string key = engine::ShortTypeName<K>();
        auto it = ReferenceMap.find(key);
        if (it == ReferenceMap.end()) {
            auto pool = std::make_unique<RPool<K>>();
            pool->Init(PoolBase::kDefaultMaxCount);
            it = ReferenceMap.emplace(key, std::move(pool)).first;
        }
        return Holds<K>(*it->second, key) ? static_cast<RPool<K>*>(it->second.get()) : nullptr;
    }

    std::map<std::string, std::unique_ptr<PoolBase>, std::less<>> ReferenceMap;
};

}  // namespace MOLVE::Manager
