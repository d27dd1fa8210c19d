#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace engine {
class Collider;
class Component;
}  // namespace engine

namespace engine::detail {

struct ColliderEntry;

// Trigger contacts between steps: the overlaps found by a step are compared with the last step's
// and delivered as begin, persist and end contacts to every live component of both objects.
//
// Pairs are keyed by the two colliders' serials and delivered in key order, so the first contact
// reported is the same in every run. Handlers may destroy, deactivate or disable anything: a pair
// whose collider leaves the world ends at once (its end delivered to the sides that saw it begin),
// and later deliveries of this pass skip it. Nothing here allocates once its buffers have grown to
// the scene's peak.
class ContactTracker {
public:
    // Asked to take a collider found dead (destroyed, not yet disabled) out of the world, which
    // ends its pairs through Forget.
    class Owner {
    public:
        virtual void Retire(ColliderEntry& entry) = 0;

    protected:
        ~Owner() = default;
    };

    explicit ContactTracker(Owner& owner);

    void BeginStep() { m_Found.clear(); }
    // An overlap found by this step; any order, repeats allowed.
    void AddOverlap(ColliderEntry& a, ColliderEntry& b);
    // Delivers this step's contacts. Does nothing when called from inside its own handlers.
    void Dispatch();
    // The collider is leaving the world: its pairs end now, reported when `deliver` is set. The
    // entry must still be valid (same generation) during the call.
    void Forget(ColliderEntry& entry, bool deliver);
    // Ends every pair without reporting it (the world is going).
    void Clear();

    // Pairs that have begun and not ended.
    std::size_t ActiveCount() const;
    bool Dispatching() const { return m_Dispatching; }

private:
    enum class Kind : std::uint8_t { Enter, Stay, Exit };
    static constexpr std::uint8_t kSideA = 1;
    static constexpr std::uint8_t kSideB = 2;

    struct Pair {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        ColliderEntry* a = nullptr;  // the collider with serial lo
        ColliderEntry* b = nullptr;
        std::uint32_t genA = 0;
        std::uint32_t genB = 0;
        std::uint8_t entered = 0;  // sides whose objects were told it began
        bool dead = false;         // ended (or delivered, for an end event)
    };
    struct Event {
        Kind kind;
        std::uint32_t index;  // into m_Active, or m_Ending for ends
    };

    static bool Less(const Pair& x, const Pair& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; }
    static bool SameKey(const Pair& x, const Pair& y) { return x.lo == y.lo && x.hi == y.hi; }
    static Collider* ColliderOf(const ColliderEntry* entry, std::uint32_t generation);
    static bool Involves(const Pair& pair, const ColliderEntry& entry);

    void Merge();
    // False when the pair cannot be delivered (a collider gone or retired on the way).
    bool EnsureLive(Pair& pair);
    void Deliver(Kind kind, Pair& pair);
    void DeliverEnd(Pair& pair);
    // One side: every live component of that side's object hears about the other collider.
    void DeliverSide(Kind kind, Pair& pair, std::uint8_t side);

    Owner& m_Owner;
    std::vector<Pair> m_Found;
    std::vector<Pair> m_Active;  // sorted by key; dead ones dropped at the next merge
    std::vector<Pair> m_Next;
    std::vector<Pair> m_Ending;  // pairs whose end this pass delivers
    std::vector<Event> m_Events;
    // Component snapshots, one per nesting level of deliveries.
    std::vector<std::vector<Ref<Component>>> m_Scratch;
    std::size_t m_Depth = 0;
    bool m_Dispatching = false;
};

}  // namespace engine::detail
