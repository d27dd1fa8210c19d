/*
 * Hands each component type that stands on the road to the given registry, one call per type. A
 * further component here needs its own include and line.
 */
#include "bus/road/RegisterTypes.h"

#include "bus/road/End.h"
#include "bus/road/MoveLine.h"
#include "bus/road/PassengerGroup.h"
#include "bus/road/RoadEndStation.h"
#include "bus/road/Station.h"
#include "platform/core/Fields.h"

namespace crowdbus::bus::road {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<End>(registry);
    engine::RegisterType<MoveLine>(registry);
    engine::RegisterType<PassengerGroup>(registry);
    engine::RegisterType<RoadEndStation>(registry);
    engine::RegisterType<Station>(registry);
}

}  // namespace crowdbus::bus::road
