#include "flow/boot/RegisterTypes.h"

#include "flow/audio/AudioManager.h"
#include "flow/boot/BootLoader.h"
#include "flow/boot/SequenceManager.h"
#include "flow/events/ConnectGameEvent.h"
#include "flow/events/ItemPickedEvent.h"
#include "flow/events/LevelCompletedEvent.h"
#include "flow/events/LevelLostEvent.h"
#include "flow/events/TriggerEvent.h"
#include "flow/game/AppPauseDetector.h"
#include "flow/game/SaveManager.h"
#include "flow/levels/AbstractLevelData.h"
#include "flow/states/Coroutines.h"
#include "platform/core/Fields.h"

namespace crowdbus::flow {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<Korvane::Runner::AudioManager>(registry);
    engine::RegisterType<Korvane::Gameplay::BootLoader>(registry);
    engine::RegisterType<Korvane::Gameplay::SequenceManager>(registry);
    engine::RegisterType<ConnectGameEvent>(registry);
    engine::RegisterType<Korvane::Gameplay::ItemPickedEvent>(registry);
    engine::RegisterType<Korvane::Gameplay::LevelCompletedEvent>(registry);
    engine::RegisterType<Korvane::Gameplay::LevelLostEvent>(registry);
    engine::RegisterType<Korvane::Core::TriggerEvent>(registry);
    engine::RegisterType<Korvane::Core::AppPauseDetector>(registry);
    engine::RegisterType<Korvane::Runner::SaveManager>(registry);
    engine::RegisterType<Korvane::Core::SceneRef>(registry);
    engine::RegisterType<Korvane::Core::Coroutines::CoroutineHelper>(registry);
}

}  // namespace crowdbus::flow
