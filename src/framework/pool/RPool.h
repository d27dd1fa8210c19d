#pragma once

#include <memory>
#include <type_traits>

#include "framework/pool/PoolBase.h"
#include "framework/pool/PoolLog.h"
#include "framework/pool/PoolQueue.h"
#include "framework/pool/ReferenceBase.h"

namespace MOLVE::Manager {

// A pool of plain objects. They are shared with their users: letting the pool go (Free) leaves
// every object a caller still holds alive.
template <typename K>
class RPool final : public PoolBase {
    static_assert(std::is_base_of_v<ReferenceBase, K> && std::is_default_constructible_v<K>,
                  "a reference pool holds ReferenceBase types with a public parameterless constructor");

public:
    RPool() = default;

    RPool& Init(int max = kDefaultMaxCount) {
        rpool.Clear();
        maxCount = max;
        return *this;
    }

    std::shared_ptr<K> Instantiate() {
        for (std::size_t i = 0; i < rpool.Count(); ++i) {
            std::shared_ptr<K> entry = rpool.Dequeue();
            if (entry == nullptr) continue;
            if (!entry->active) {
                entry->Wake();
                return entry;
            }
            rpool.Enqueue(std::move(entry));
        }
        if (rpool.Count() >= static_cast<std::size_t>(maxCount > 0 ? maxCount : 0)) {
            PoolLog::Yellow("对象已经new最大数量");
            return nullptr;
        }
        auto made = std::make_shared<K>();
        rpool.Enqueue(made);
        made->Wake();
        return made;
    }

    void Destroy(std::shared_ptr<K> instance) {
        if (instance == nullptr) return;
        instance->Recycle();
        rpool.Enqueue(std::move(instance));
    }

    void Free() override {
        rpool.Clear();
        maxCount = 0;
    }

    PoolQueue<std::shared_ptr<K>> rpool;
};

}  // namespace MOLVE::Manager
