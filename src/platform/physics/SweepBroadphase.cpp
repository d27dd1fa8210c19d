#include "platform/physics/SweepBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

SweepBroadphase::SweepBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned maxHandles)
    // No ray-cast tree beside the axes: it would be one more structure to keep in step.
    : bt32BitAxisSweep3(worldMin, worldMax, maxHandles, nullptr, true),
      m_IsRemoved(maxHandles, 0),
      m_InGroup(maxHandles, 0) {
    m_Removed.reserve(256);
    m_Others.reserve(2 * maxHandles + 2);
    m_Group.reserve(2 * maxHandles + 2);
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Handle* handle = static_cast<Handle*>(proxy);
    m_pairCache->removeOverlappingPairsContainingProxy(handle, dispatcher);
    handle->m_clientObject = nullptr;
    // Inert under any pair filter: the library's own tests these groups.
    handle->m_collisionFilterGroup = 0;
    handle->m_collisionFilterMask = 0;
    const auto index = static_cast<unsigned>(handle->m_uniqueId);
    m_IsRemoved[index] = 1;
    m_Removed.push_back(index);
}

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    Compact();
    bt32BitAxisSweep3::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    Compact();
    bt32BitAxisSweep3::aabbTest(aabbMin, aabbMax, callback);
}

void SweepBroadphase::PutEdge(int axis, unsigned index, const Edge& edge) {
    m_pEdges[axis][index] = edge;
    Handle* owner = getHandle(edge.m_handle);
    if (edge.IsMax() != 0)
        owner->m_maxEdges[axis] = index;
    else
        owner->m_minEdges[axis] = index;
}

void SweepBroadphase::Compact() {
    if (m_Removed.empty()) return;
    // Each axis holds a sentinel edge at 0, two edges per box in order, and a sentinel at the end.
    const unsigned last = m_numHandles * 2 + 1;
    for (int axis = 0; axis < 3; ++axis) {
        Edge* edges = m_pEdges[axis];
        unsigned kept = 1;
        for (unsigned i = 1; i < last; ++i) {
            const Edge edge = edges[i];
            if (m_IsRemoved[edge.m_handle] == 0) PutEdge(axis, kept++, edge);
        }
        edges[kept] = edges[last];
        getHandle(0)->m_maxEdges[axis] = kept;
    }
    for (const unsigned index : m_Removed) {
        m_IsRemoved[index] = 0;
        freeHandle(index);
    }
    m_Removed.clear();
}

bool SweepBroadphase::ShiftTogether(std::span<btBroadphaseProxy* const> proxies, const btVector3& delta,
                                    btDispatcher* dispatcher) {
    if (proxies.empty()) return true;
    Compact();
    long long shift[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Even: the lowest bit of an edge's position tells a maximum from a minimum.
        shift[axis] = 2 * std::llround(static_cast<double>(delta[axis]) * m_quantize[axis] * 0.5);
    }
    // Every box must stay strictly inside the sentinels.
    for (btBroadphaseProxy* proxy : proxies) {
        const Handle* handle = static_cast<const Handle*>(proxy);
        for (int axis = 0; axis < 3; ++axis) {
            const long long min = m_pEdges[axis][handle->m_minEdges[axis]].m_pos + shift[axis];
            const long long max = m_pEdges[axis][handle->m_maxEdges[axis]].m_pos + shift[axis];
            if (min < 2 || max > static_cast<long long>(m_handleSentinel) - 2) return false;
        }
    }
    for (btBroadphaseProxy* proxy : proxies) m_InGroup[static_cast<unsigned>(proxy->m_uniqueId)] = 1;
    for (int axis = 0; axis < 3; ++axis)
        if (shift[axis] != 0) ShiftAxis(axis, shift[axis], proxies, dispatcher);
    for (btBroadphaseProxy* proxy : proxies) m_InGroup[static_cast<unsigned>(proxy->m_uniqueId)] = 0;
    return true;
}

// One axis: the group's edges move by `shift` and are merged back among the others. A group edge
// that passes another box's edge is a crossing the one-by-one sort would have made: a maximum
// passing a minimum upwards (or a minimum passing a maximum downwards) starts an overlap on this
// axis, the reverse ends one, and the pair is made or ended when the boxes overlap on the other
// two axes. The group's own edges never pass each other.
void SweepBroadphase::ShiftAxis(int axis, long long shift, std::span<btBroadphaseProxy* const> proxies,
                                btDispatcher* dispatcher) {
    Edge* edges = m_pEdges[axis];
    // Only the stretch from the group's first edge to its last, widened by the shift, changes.
    unsigned lo = ~0u, hi = 0;
    for (btBroadphaseProxy* proxy : proxies) {
        const Handle* handle = static_cast<const Handle*>(proxy);
        lo = std::min(lo, static_cast<unsigned>(handle->m_minEdges[axis]));
        hi = std::max(hi, static_cast<unsigned>(handle->m_maxEdges[axis]));
    }
    if (shift > 0) {
        const long long reach = static_cast<long long>(edges[hi].m_pos) + shift;
        while (edges[hi + 1].m_handle != 0 && static_cast<long long>(edges[hi + 1].m_pos) <= reach) ++hi;
    } else {
        const long long reach = static_cast<long long>(edges[lo].m_pos) + shift;
        while (edges[lo - 1].m_handle != 0 && static_cast<long long>(edges[lo - 1].m_pos) > reach) --lo;
    }
    m_Others.clear();
    m_Group.clear();
    for (unsigned i = lo; i <= hi; ++i)
        (m_InGroup[edges[i].m_handle] != 0 ? m_Group : m_Others).push_back(edges[i]);
    const int axis1 = (1 << axis) & 3;
    const int axis2 = (1 << axis1) & 3;
    const auto cross = [&](const Edge& moving, const Edge& passed, bool upwards) {
        if (moving.IsMax() == passed.IsMax()) return;
        Handle* a = getHandle(moving.m_handle);
        Handle* b = getHandle(passed.m_handle);
        if (!testOverlap2D(a, b, axis1, axis2)) return;
        const bool starts = upwards ? moving.IsMax() != 0 : moving.IsMax() == 0;
        if (starts)
            m_pairCache->addOverlappingPair(a, b);
        else
            m_pairCache->removeOverlappingPair(a, b, dispatcher);
    };
    // Crossings, walking the others in step with the group in the old order: for each group edge
    // the others it passes are the run next to it. The edges that lead the move go first (the
    // maxima upwards, the minima downwards), so a box passing another whole makes and then ends
    // their pair, as the one-by-one sort does.
    const std::size_t others = m_Others.size();
    for (const int leading : {1, 0}) {
        std::size_t before = 0;  // others before the group edge in the old order
        std::size_t g = 0;
        for (unsigned i = lo; i <= hi; ++i) {
            if (m_InGroup[edges[i].m_handle] == 0) {
                ++before;
                continue;
            }
            const Edge& e = m_Group[g++];
            const bool leads = (e.IsMax() != 0) == (shift > 0);
            if (leads != (leading == 1)) continue;
            const long long to = static_cast<long long>(e.m_pos) + shift;
            if (shift > 0) {
                for (std::size_t k = before; k < others && static_cast<long long>(m_Others[k].m_pos) <= to;
                     ++k)
                    cross(e, m_Others[k], true);
            } else {
                for (std::size_t k = before; k > 0 && static_cast<long long>(m_Others[k - 1].m_pos) > to; --k)
                    cross(e, m_Others[k - 1], false);
            }
        }
    }
    for (Edge& e : m_Group) e.m_pos = static_cast<unsigned>(static_cast<long long>(e.m_pos) + shift);
    // Merge; at equal positions a group edge goes after the others, as a moved edge does in the
    // one-by-one sort.
    std::size_t o = 0, g = 0;
    for (unsigned i = lo; i <= hi; ++i) {
        const bool takeGroup = o == others || (g < m_Group.size() && m_Group[g].m_pos < m_Others[o].m_pos);
        PutEdge(axis, i, takeGroup ? m_Group[g++] : m_Others[o++]);
    }
}

bool SweepBroadphase::EdgesConsistent() const {
    const unsigned last = m_numHandles * 2 + 1;
    for (int axis = 0; axis < 3; ++axis) {
        const Edge* edges = m_pEdges[axis];
        if (edges[0].m_handle != 0 || edges[last].m_handle != 0 || getHandle(0)->m_maxEdges[axis] != last)
            return false;
        for (unsigned i = 1; i < last; ++i) {
            if (edges[i].m_pos < edges[i - 1].m_pos) return false;
            const Handle* owner = getHandle(edges[i].m_handle);
            if ((edges[i].IsMax() != 0 ? owner->m_maxEdges[axis] : owner->m_minEdges[axis]) != i)
                return false;
        }
    }
    return true;
}

}  // namespace engine::detail
