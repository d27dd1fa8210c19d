#include "platform/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsEntries.h"

namespace engine::detail {
namespace {

constexpr float kProbeRadius = 1e-3f;

struct RayFound {
    Collider* collider;
    float fraction;
    btVector3 normal;
};

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(int layerMask, bool triggers, std::vector<RayFound>* all)
        : m_LayerMask(layerMask), m_Triggers(triggers), m_All(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_LayerMask, m_Triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = LiveCollider(result.m_collisionObject, child);
        if (collider == nullptr) return m_closestHitFraction;
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        m_collisionObject = result.m_collisionObject;
        if (m_All != nullptr) {
            m_All->push_back({collider, result.m_hitFraction, normal});
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        best = {collider, result.m_hitFraction, normal};
        return result.m_hitFraction;
    }

    RayFound best{nullptr, 1.0f, btVector3(0, 0, 0)};

private:
    int m_LayerMask;
    bool m_Triggers;
    std::vector<RayFound>* m_All;
};

class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCallback(int layerMask, bool triggers) : m_LayerMask(layerMask), m_Triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_LayerMask, m_Triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = LiveCollider(result.m_hitCollisionObject, child);
        if (collider == nullptr) return m_closestHitFraction;
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        m_closestHitFraction = result.m_hitFraction;
        best = {collider, result.m_hitFraction, normal};
        return result.m_hitFraction;
    }

    RayFound best{nullptr, 1.0f, btVector3(0, 0, 0)};

private:
    int m_LayerMask;
    bool m_Triggers;
};

class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject& probe, int layerMask, bool triggers, std::vector<Collider*>& out)
        : m_Probe(probe), m_LayerMask(layerMask), m_Triggers(triggers), m_Out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != &m_Probe && Visible(object, m_LayerMask, m_Triggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        if (point.getDistance() > kTouchDistance) return 0;
        const bool probeFirst = wrap0->getCollisionObject() == &m_Probe;
        const btCollisionObject* other =
            probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        if (Collider* collider = LiveCollider(other, probeFirst ? index1 : index0)) m_Out.push_back(collider);
        return 0;
    }

private:
    const btCollisionObject& m_Probe;
    int m_LayerMask;
    bool m_Triggers;
    std::vector<Collider*>& m_Out;
};

void SortBySerial(std::vector<Collider*>& colliders) {
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider* a, const Collider* b) { return a->Serial() < b->Serial(); });
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
}

}  // namespace

void PhysicsQueries::Bounds(Vector3& min, Vector3& max) const {
    const btCollisionObjectArray& objects = m_World.getCollisionObjectArray();
    bool any = false;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        // From the shape: the broadphase's copy of the bounds is only set by the first step.
        btVector3 lo;
        btVector3 hi;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
        min = any ? glm::min(min, FromBt(lo)) : FromBt(lo);
        max = any ? glm::max(max, FromBt(hi)) : FromBt(hi);
        any = true;
    }
    if (!any) min = max = Vector3(0);
}

float PhysicsQueries::Reach(const Vector3& origin, float maxDistance) const {
    Vector3 lo;
    Vector3 hi;
    Bounds(lo, hi);
    float far = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                        (corner & 4) != 0 ? hi.z : lo.z);
        far = std::max(far, glm::length(p - origin));
    }
    return std::min(maxDistance, far + 1.0f);
}

float PhysicsQueries::Reach2D(const Vector2& origin, float maxDistance) const {
    Vector3 lo;
    Vector3 hi;
    Bounds(lo, hi);
    float far = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const Vector2 p((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y);
        far = std::max(far, glm::length(p - origin));
    }
    return std::min(maxDistance, far + 1.0f);
}

bool PhysicsQueries::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                             int layerMask, bool triggers, RaycastHit& hit) const {
    const float length = glm::length(direction);
    if (!Finite(origin) || !(length > 0) || !std::isfinite(length) || !(maxDistance > 0)) return false;
    const Vector3 dir = direction / length;
    const float reach = Reach(origin, maxDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback callback(layerMask, triggers, nullptr);
    m_World.rayTest(from, to, callback);
    if (callback.best.collider == nullptr) return false;
    hit.collider = callback.best.collider;
    hit.distance = callback.best.fraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(callback.best.normal));
    return true;
}

void PhysicsQueries::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                int layerMask, bool triggers, std::vector<RaycastHit>& out) const {
    out.clear();
    const float length = glm::length(direction);
    if (!Finite(origin) || !(length > 0) || !std::isfinite(length) || !(maxDistance > 0)) return;
    const Vector3 dir = direction / length;
    const float reach = Reach(origin, maxDistance);
    std::vector<RayFound> found;
    RayCallback callback(layerMask, triggers, &found);
    m_World.rayTest(ToBt(origin), ToBt(origin + dir * reach), callback);
    std::sort(found.begin(), found.end(), [](const RayFound& a, const RayFound& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction
                                        : a.collider->Serial() < b.collider->Serial();
    });
    out.reserve(found.size());
    for (const RayFound& f : found) {
        RaycastHit hit;
        hit.collider = f.collider;
        hit.distance = f.fraction * reach;
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::normalize(FromBt(f.normal));
        out.push_back(hit);
    }
}

void PhysicsQueries::OverlapSphere(const Vector3& center, float radius, int layerMask, bool triggers,
                                   std::vector<Collider*>& out) const {
    out.clear();
    if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return;
    btSphereShape sphere(std::max(radius, kMinDimension));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(probe, layerMask, triggers, out);
    m_World.contactTest(&probe, callback);
    SortBySerial(out);
}

bool PhysicsQueries::Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                               bool triggers, RaycastHit2D& hit) const {
    hit = RaycastHit2D{};
    const float length = glm::length(direction);
    if (!Finite(origin) || !(length > 0) || !std::isfinite(length) || !(distance >= 0)) return false;
    const Vector2 dir = direction / length;
    Vector3 lo;
    Vector3 hi;
    Bounds(lo, hi);
    // A needle along Z through every volume's depth: what it sweeps across is the outline seen
    // from the front.
    const float depth = std::max(std::abs(lo.z), std::abs(hi.z)) + 1.0f;
    btCapsuleShapeZ needle(kProbeRadius, 2.0f * depth);
    const btTransform start(btQuaternion::getIdentity(), btVector3(origin.x, origin.y, 0));

    // Starting inside a volume is a hit at the origin.
    btCollisionObject probe;
    probe.setCollisionShape(&needle);
    probe.setWorldTransform(start);
    std::vector<Collider*> inside;
    OverlapCallback overlap(probe, layerMask, triggers, inside);
    m_World.contactTest(&probe, overlap);
    if (!inside.empty()) {
        SortBySerial(inside);
        hit.collider = inside.front();
        hit.point = origin;
        hit.normal = -dir;
        return true;
    }

    const float reach = Reach2D(origin, distance);
    if (reach <= 0) return false;
    const Vector2 end = origin + dir * reach;
    const btTransform finish(btQuaternion::getIdentity(), btVector3(end.x, end.y, 0));
    SweepCallback sweep(layerMask, triggers);
    m_World.convexSweepTest(&needle, start, finish, sweep);
    if (sweep.best.collider == nullptr) return false;
    hit.collider = sweep.best.collider;
    hit.distance = sweep.best.fraction * reach;
    hit.fraction = std::isfinite(distance) && distance > 0 ? hit.distance / distance : 0.0f;
    hit.point = origin + dir * hit.distance;
    const Vector2 normal(sweep.best.normal.x(), sweep.best.normal.y());
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : -dir;
    return true;
}

}  // namespace engine::detail
