#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"

namespace engine {
namespace {

bool SeesTriggers(QueryTriggerInteraction triggers) {
    switch (triggers) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            break;
    }
    return PhysicsSystem::Current().Settings().queriesHitTriggers;
}

}  // namespace

const PhysicsSettings& Physics::Settings() {
    return PhysicsSystem::Current().Settings();
}

void Physics::SetSettings(const PhysicsSettings& settings) {
    PhysicsSystem::Current().SetSettings(settings);
}

Vector3 Physics::Gravity() {
    return Settings().gravity;
}

void Physics::SetGravity(const Vector3& gravity) {
    PhysicsSettings settings = Settings();
    settings.gravity = gravity;
    SetSettings(settings);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsSystem::Current().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return PhysicsSystem::Current().GetIgnoreLayerCollision(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers) {
    return PhysicsSystem::Current().Raycast(origin, direction, maxDistance, layerMask, SeesTriggers(triggers),
                                            hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    return Raycast(origin, direction, maxDistance, layerMask, hit, QueryTriggerInteraction::UseGlobal);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    PhysicsSystem::Current().RaycastAll(origin, direction, maxDistance, layerMask, SeesTriggers(triggers),
                                        hits);
    return hits;
}

int Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out,
                           QueryTriggerInteraction triggers) {
    PhysicsSystem::Current().OverlapSphere(center, radius, layerMask, SeesTriggers(triggers), out);
    return static_cast<int>(out.size());
}

void Physics::SyncTransforms() {
    PhysicsSystem::Current().SyncTransforms();
}

}  // namespace engine
