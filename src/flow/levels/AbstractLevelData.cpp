#include "flow/levels/AbstractLevelData.h"

#include "platform/core/Fields.h"

CROWDBUS_REGISTER_ASSET(Korvane::Core::SceneRef, CROWDBUS_FIELD(Korvane::Core::SceneRef, m_ScenePath))
