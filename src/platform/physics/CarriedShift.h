#pragma once

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicsEntries.h"

namespace engine {
class Transform;
}  // namespace engine

namespace engine::detail {

class SweepBroadphase;

// Bodies carried by a moving parent (the load of a driving bus) move in the broadphase as one
// block per parent, then each takes its exact bounds, which is then a step of the axes' grid at
// most (an awake one is placed again where the step takes it). A body that moved apart from the
// block's first one (its parent turned) is only placed.
class CarriedShift {
public:
    CarriedShift(btDiscreteDynamicsWorld& world, SweepBroadphase& broadphase,
                 btCollisionDispatcher& dispatcher);

    void Clear() { m_Carried.clear(); }
    // The body was placed `delta` further on by its parent's move, its own bounds not yet updated.
    void Add(const Transform* parent, const Vector3& delta, btCollisionObject* object) {
        m_Carried.push_back({parent, delta, object});
    }
    // Moves what was added since Clear in the broadphase and updates each one's bounds.
    void Shift();

private:
    struct Carried {
        const Transform* parent;
        Vector3 delta;
        btCollisionObject* object;
    };

    btDiscreteDynamicsWorld& m_World;
    SweepBroadphase& m_Broadphase;
    btCollisionDispatcher& m_Dispatcher;
    std::vector<Carried> m_Carried;  // bodies a moving parent carried in this sync
    std::vector<btBroadphaseProxy*> m_ShiftScratch;
};

}  // namespace engine::detail
