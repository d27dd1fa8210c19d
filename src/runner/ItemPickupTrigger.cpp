/*
 * Reports a pick-up through an event when a collider with the player's tag enters, then switches
 * the object off.
 */
#include "runner/ItemPickupTrigger.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace Korvane::Gameplay {

void ItemPickupTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(m_PlayerTag)) return;
    if (ItemPickedEvent* e = m_Event.Get()) {
        // The count travels inside the event object, so it has to be written before Raise.
        e->Count = m_Count;
        e->Raise();
    }
    // Outside the check above, so the item disappears even with no event assigned.
    gameObject().SetActive(false);
}

}  // namespace Korvane::Gameplay

using Korvane::Gameplay::ItemPickupTrigger;
CROWDBUS_REGISTER_COMPONENT(Korvane::Gameplay::ItemPickupTrigger,
                            CROWDBUS_FIELD(ItemPickupTrigger, m_PlayerTag),
                            CROWDBUS_FIELD(ItemPickupTrigger, m_Event),
                            CROWDBUS_FIELD(ItemPickupTrigger, m_Count),
                            CROWDBUS_FIELD(ItemPickupTrigger, m_MeshRenderers),
                            CROWDBUS_FIELD(ItemPickupTrigger, m_SnapToGrid))
