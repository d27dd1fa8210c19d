#pragma once

// Sweep and prune on the physics library's own, with removals batched. Only the physics sources
// (and their tests) include this.

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>

#include <cstdint>
#include <vector>

namespace engine::detail {

// Taking a box out of the library's sweep and prune sorts its edges to the end of all three axes,
// a pass over every box in the world; a few dozen passengers recycled in one frame paid that each.
// Here a removed box only loses its pairs and goes inert (no client object and no filter groups,
// so no pair is made with it); its edges are dropped from all three axes in one pass at the next Compact(),
// which the physics runs before each step, and which ray and box queries run first.
class SweepBroadphase final : public bt32BitAxisSweep3 {
public:
    SweepBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned maxHandles);

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;

    // Drops the edges of every box removed since the last call.
    void Compact();
    // Boxes removed and not yet dropped.
    std::size_t PendingRemovals() const { return m_Removed.size(); }
    // Every axis in order, the sentinels in place and every box's edge indices on its edges.
    bool EdgesConsistent() const;

private:
    std::vector<unsigned> m_Removed;
    std::vector<std::uint8_t> m_IsRemoved;  // by handle
};

}  // namespace engine::detail
