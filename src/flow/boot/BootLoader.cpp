#include "flow/boot/BootLoader.h"

#include "flow/boot/SequenceManager.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/World.h"

namespace Korvane::Gameplay {

void BootLoader::Start() {
    // The dispatcher steps every timer and framework routine; it must run before the first one.
    MOLVE::Manager::UpdateManager::Instance();
    const engine::GameObject* source = m_SequenceManagerTemplate.Get();
    if (source == nullptr) throw engine::InvalidOperation("BootLoader: m_SequenceManagerTemplate is not set");
    engine::Instantiate(*source);
    SequenceManager::Instance()->Initialize();
}

}  // namespace Korvane::Gameplay

CROWDBUS_REGISTER_COMPONENT(Korvane::Gameplay::BootLoader,
                            CROWDBUS_FIELD(Korvane::Gameplay::BootLoader, m_SequenceManagerTemplate))
