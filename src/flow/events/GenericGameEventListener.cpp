#include "flow/events/GenericGameEventListener.h"

namespace Korvane::Core {

const engine::FieldList& GenericGameEventListener::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(GenericGameEventListener, m_Event)};
    return fields;
}

}  // namespace Korvane::Core
