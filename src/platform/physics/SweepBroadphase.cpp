#include "platform/physics/SweepBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace engine::detail {

SweepBroadphase::SweepBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned maxHandles)
    // No ray-cast tree beside the axes: it would be one more structure to keep in step.
    : bt32BitAxisSweep3(worldMin, worldMax, maxHandles, nullptr, true), m_IsRemoved(maxHandles, 0) {
    m_Removed.reserve(256);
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

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    Compact();
    bt32BitAxisSweep3::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    Compact();
    bt32BitAxisSweep3::aabbTest(aabbMin, aabbMax, callback);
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
            if (m_IsRemoved[edge.m_handle] != 0) continue;
            Handle* owner = getHandle(edge.m_handle);
            if (edge.IsMax() != 0)
                owner->m_maxEdges[axis] = kept;
            else
                owner->m_minEdges[axis] = kept;
            edges[kept++] = edge;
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

bool SweepBroadphase::EdgesConsistent() const {
    const unsigned last = m_numHandles * 2 + 1;
    for (int axis = 0; axis < 3; ++axis) {
        const Edge* edges = m_pEdges[axis];
        if (edges[0].m_handle != 0 || edges[last].m_handle != 0 || getHandle(0)->m_maxEdges[axis] != last) return false;
        for (unsigned i = 1; i < last; ++i) {
            if (edges[i].m_pos < edges[i - 1].m_pos) return false;
            const Handle* owner = getHandle(edges[i].m_handle);
            if ((edges[i].IsMax() != 0 ? owner->m_maxEdges[axis] : owner->m_minEdges[axis]) != i) return false;
        }
    }
    return true;
}

}  // namespace engine::detail
