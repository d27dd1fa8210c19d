#pragma once

// Sweep and prune on the physics library's own, with removals batched. Only the physics sources
// (and their tests) include this.

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>

#include <cstdint>
#include <span>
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
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;

    // Drops the edges of every box removed since the last call.
    void Compact();

    // Shifts every box in `proxies` by `delta` at once, as a load riding in the bus moves. Boxes
    // moved one by one pass each other's edges on the way (the cost of the shift grew with the
    // square of the load); shifted together they keep their order among themselves and only
    // pass the edges of other boxes, with pairs made and ended as those crossings say. The shift
    // is rounded to the axes' grid: set each box's exact bounds afterwards (setAabb), which then
    // moves it by a grid step at most. Returns false, changing nothing, when a box would leave
    // the world's bounds.
    bool ShiftTogether(std::span<btBroadphaseProxy* const> proxies, const btVector3& delta,
                       btDispatcher* dispatcher);
    // Boxes removed and not yet dropped.
    std::size_t PendingRemovals() const { return m_Removed.size(); }
    // Every axis in order, the sentinels in place and every box's edge indices on its edges.
    bool EdgesConsistent() const;

private:
    // Writes an edge at `index` of an axis and points its box there.
    void PutEdge(int axis, unsigned index, const Edge& edge);
    void ShiftAxis(int axis, long long shift, std::span<btBroadphaseProxy* const> proxies,
                   btDispatcher* dispatcher);

    std::vector<unsigned> m_Removed;
    std::vector<std::uint8_t> m_IsRemoved;  // by handle
    std::vector<std::uint8_t> m_InGroup;    // by handle, during ShiftTogether
    std::vector<Edge> m_Others, m_Group;    // scratch of one axis
};

}  // namespace engine::detail
