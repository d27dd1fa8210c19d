#include "bus/RegisterTypes.h"

#include "bus/CarBehaviour.h"
#include "bus/CarDeformer.h"
#include "bus/DoorBehaviour.h"
#include "bus/End.h"
#include "bus/MoveLine.h"
#include "bus/Passenger.h"
#include "bus/PassengerContainer.h"
#include "bus/PassengerGroup.h"
#include "bus/RoadEndStation.h"
#include "bus/Station.h"
#include "bus/WheelBehaviour.h"
#include "platform/core/Fields.h"

namespace crowdbus::bus {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<CarBehaviour>(registry);
    engine::RegisterType<CarDeformer>(registry);
    engine::RegisterType<DoorBehaviour>(registry);
    engine::RegisterType<End>(registry);
    engine::RegisterType<MoveLine>(registry);
    engine::RegisterType<Passenger>(registry);
    engine::RegisterType<PassengerContainer>(registry);
    engine::RegisterType<PassengerGroup>(registry);
    engine::RegisterType<RoadEndStation>(registry);
    engine::RegisterType<Station>(registry);
    engine::RegisterType<WheelBehaviour>(registry);
}

}  // namespace crowdbus::bus
