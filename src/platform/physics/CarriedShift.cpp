#include "platform/physics/CarriedShift.h"

#include <algorithm>
#include <functional>

#include "platform/physics/SweepBroadphase.h"

namespace engine::detail {

CarriedShift::CarriedShift(btDiscreteDynamicsWorld& world, SweepBroadphase& broadphase,
                           btCollisionDispatcher& dispatcher)
    : m_World(world), m_Broadphase(broadphase), m_Dispatcher(dispatcher) {
    m_Carried.reserve(256);
    m_ShiftScratch.reserve(256);
}

void CarriedShift::Shift() {
    if (m_Carried.empty()) return;
    std::sort(m_Carried.begin(), m_Carried.end(),
              [](const Carried& a, const Carried& b) { return std::less<>()(a.parent, b.parent); });
    for (std::size_t first = 0; first < m_Carried.size();) {
        std::size_t end = first;
        m_ShiftScratch.clear();
        const Vector3 delta = m_Carried[first].delta;
        for (; end < m_Carried.size() && m_Carried[end].parent == m_Carried[first].parent; ++end)
            if (glm::all(glm::lessThan(glm::abs(m_Carried[end].delta - delta), Vector3(1e-3f))))
                m_ShiftScratch.push_back(m_Carried[end].object->getBroadphaseHandle());
        if (m_ShiftScratch.size() > 1) m_Broadphase.ShiftTogether(m_ShiftScratch, ToBt(delta), &m_Dispatcher);
        first = end;
    }
    for (const Carried& c : m_Carried) m_World.updateSingleAabb(c.object);
}

}  // namespace engine::detail
