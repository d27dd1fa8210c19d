#include "framework/coroutine/FramePool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/core/World.h"

namespace MOLVE::Coroutine {

namespace {

constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB
// Keeps the frame behind it at the alignment plain new gives.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__ > sizeof(void*) * 2
                                    ? __STDCPP_DEFAULT_NEW_ALIGNMENT__
                                    : sizeof(void*) * 2;

struct FreeBlock {
    FreeBlock* next;
};

// The free lists and the count of blocks out. Freed when its world has let go and no frame is out.
struct Store {
    std::array<FreeBlock*, kClasses> free{};
    std::size_t out = 0;
    std::size_t blocks = 0;
    bool orphaned = false;

    ~Store() {
        for (FreeBlock* head : free) {
            while (head != nullptr) {
                FreeBlock* next = head->next;
                ::operator delete(static_cast<void*>(head));
                head = next;
            }
        }
    }
};

struct Header {
    Store* store;
    std::size_t sizeClass;
};
static_assert(sizeof(Header) <= kHeader);

// The world's service: owns the store unless frames are still out when the world goes.
class PoolService {
public:
    PoolService() : m_Store(new Store()) {}
    PoolService(const PoolService&) = delete;
    PoolService& operator=(const PoolService&) = delete;
    ~PoolService() {
        if (m_Store->out == 0) {
            delete m_Store;
        } else {
            m_Store->orphaned = true;
        }
    }
    Store& Get() { return *m_Store; }

private:
    Store* m_Store;
};

Store* CurrentStore() {
    if (!engine::World::Exists()) return nullptr;
    return &engine::World::Get().Services().services.Get<PoolService>().Get();
}

}  // namespace

namespace FramePool {

void* Allocate(std::size_t size) {
    const std::size_t sizeClass = (size + kHeader + kGrain - 1) / kGrain - 1;
    Store* store = sizeClass < kClasses ? CurrentStore() : nullptr;
    void* block = nullptr;
    if (store != nullptr && store->free[sizeClass] != nullptr) {
        FreeBlock* head = store->free[sizeClass];
        store->free[sizeClass] = head->next;
        block = head;
    } else {
        block = ::operator new(store != nullptr ? (sizeClass + 1) * kGrain : size + kHeader);
        if (store != nullptr) ++store->blocks;
    }
    if (store != nullptr) ++store->out;
    ::new (block) Header{store, sizeClass};
    return static_cast<unsigned char*>(block) + kHeader;
}

void Free(void* frame) noexcept {
    if (frame == nullptr) return;
    void* block = static_cast<unsigned char*>(frame) - kHeader;
    const Header header = *static_cast<Header*>(block);
    Store* store = header.store;
    if (store == nullptr) {
        ::operator delete(block);
        return;
    }
    --store->out;
    if (store->orphaned) {
        ::operator delete(block);
        --store->blocks;
        if (store->out == 0) delete store;
        return;
    }
    auto* freed = ::new (block) FreeBlock{store->free[header.sizeClass]};
    store->free[header.sizeClass] = freed;
}

std::size_t BlockCount() {
    if (!engine::World::Exists()) return 0;
    auto* service = engine::World::Get().Services().services.Find<PoolService>();
    return service != nullptr ? service->Get().blocks : 0;
}

}  // namespace FramePool

}  // namespace MOLVE::Coroutine
