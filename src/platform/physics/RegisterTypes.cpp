#include "platform/physics/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace engine::physics {

void RegisterTypes(engine::TypeRegistry& registry) {
    // Before any world makes a physics system, so every block the library takes is counted.
    PhysicsSystem::CountLibraryAllocations();
    engine::RegisterType<engine::BoxCollider>(registry);
    engine::RegisterType<engine::CapsuleCollider>(registry);
    engine::RegisterType<engine::Rigidbody>(registry);
    engine::RegisterType<engine::SphereCollider>(registry);
}

}  // namespace engine::physics
