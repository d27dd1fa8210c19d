/*
 * Turns a mouse press into one OnClick call for each clickable near the tapped object. The ray
 * must first hit a collider whose own object has an IClick; a press on anything else ends there.
 */
#include "camera/CameraClickBehaviour.h"

#include <algorithm>

#include "camera/CameraPointer.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

void CameraClickBehaviour::GameUpdate() {
    if (!IsActiveAndEnabled()) return;
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::RaycastHit hit;
    if (!CameraPointer::Raycast(hit)) return;
    engine::GameObject& tapped = hit.collider->gameObject();
    if (tapped.GetComponent<IClick>() == nullptr) return;

    // The sphere is centred on the tapped object's position, not on the hit point, so the group
    // doesn't depend on where the object was touched.
    engine::Physics::OverlapSphere(tapped.transform().Position(), radius, engine::Physics::AllLayers,
                                   m_Nearby);
    // Collect first: a click may move or destroy other objects, and an object with several
    // volumes is still clicked once.
    m_Clicked.clear();
    for (engine::Collider* collider : m_Nearby) {
        IClick* clickable = collider->gameObject().GetComponent<IClick>();
        if (clickable == nullptr) continue;
        if (std::find(m_Clicked.begin(), m_Clicked.end(), clickable) != m_Clicked.end()) continue;
        m_Clicked.push_back(clickable);
    }
    // The tapped object has no click of its own: it is in this list only if its collider overlaps
    // the sphere.
    for (IClick* clickable : m_Clicked) clickable->OnClick();
}

CROWDBUS_REGISTER_COMPONENT(CameraClickBehaviour, CROWDBUS_FIELD(CameraClickBehaviour, mode),
                            CROWDBUS_FIELD(CameraClickBehaviour, radius))
