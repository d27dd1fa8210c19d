/*
 * Hands each component type of the bus to the given type registry, one call per type. It keeps no
 * state, so a further component here needs its own include and its own line.
 */
#include "bus/RegisterTypes.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/DoorBehaviour.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/WheelBehaviour.h"
#include "platform/core/Fields.h"

namespace crowdbus::bus {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<CarBehaviour>(registry);
    engine::RegisterType<CarDeformer>(registry);
    engine::RegisterType<DoorBehaviour>(registry);
    engine::RegisterType<Passenger>(registry);
    engine::RegisterType<PassengerContainer>(registry);
    engine::RegisterType<WheelBehaviour>(registry);
}

}  // namespace crowdbus::bus
