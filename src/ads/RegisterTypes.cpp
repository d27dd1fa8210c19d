/*
 * Makes one RegisterType call for each component on the registry the caller passes in and keeps no
 * state itself; a class of this layer reaches that registry through its own line here.
 */
#include "ads/RegisterTypes.h"

#include "ads/AdsController.h"
#include "ads/AdsListener.h"
#include "ads/FBInitializer.h"
#include "ads/GAInitializer.h"
#include "ads/ProgressionReporter.h"
#include "platform/core/Fields.h"

namespace crowdbus::ads {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<Korvane::Core::AdsController>(registry);
    engine::RegisterType<Korvane::Core::AdsListener>(registry);
    engine::RegisterType<GAInitializer>(registry);
    engine::RegisterType<FBInitializer>(registry);
    engine::RegisterType<ProgressionReporter>(registry);
}

}  // namespace crowdbus::ads
