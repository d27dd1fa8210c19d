#include "bus/road/PassengerGroup.h"

#include <algorithm>
#include <cmath>

#include "bus/Passenger.h"
#include "framework/pool/ObjectPool.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

const engine::Quaternion PassengerGroup::DefaultRoation = engine::Quat::Euler(0.0f, 180.0f, 0.0f);

void PassengerGroup::Awake() {
    Spawnable::Awake();
    CreatePassengers(DefaultROffset, DefaultAngleOffset);
}

void PassengerGroup::ResetSpawnable() {
    CreatePassengers(DefaultROffset, DefaultAngleOffset);
}

void PassengerGroup::ReturnPassengers() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& ref : passengers) {
        Passenger* passenger = ref.Get();
        // One that boarded or was thrown out has left the crowd; only those still waiting go back.
        if (passenger == nullptr || !passenger->gameObject().ActiveSelf()) continue;
        if (passenger->transform().Parent() != &transform()) continue;
        pool->Destory(passenger);
    }
    passengers.clear();
}

void PassengerGroup::CreatePassengers(float rOffset, float angleOffset) {
    ReturnPassengers();
    // A range set from code is not checked by the loader; the crowd still never outgrows the pool.
    const int total = std::min(engine::Mathf::RoundToInt(range.RandomValue()), kMaxCrowd);
    if (total <= 0) return;
    const Passenger* original = passengerTemplate.Get();
    if (original == nullptr) return;

    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    const float r0 = rOffset + Passenger::FloorRadius;
    float radius = 0.0f;
    int placed = 0;
    passengers.reserve(static_cast<std::size_t>(total));
    while (placed < total) {
        int k = 1;
        float step = 0.0f;
        if (radius > 0.0f) {
            step = std::asin(std::min(1.0f, r0 / radius)) + angleOffset;
            k = std::min(static_cast<int>(std::floor(2.0f * engine::Mathf::PI / step)), total - placed);
        }
        if (k >= 1) {
            for (int j = 0; j < k; ++j) {
                const float angle = static_cast<float>(j) * step;
                const engine::Vector3 local(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
                Passenger* passenger = pool->Instantiate<Passenger>(
                    *original, local, DefaultRoation, &transform(), MOLVE::Manager::Space::Self);
                // Refused: the pool is full and has said so; asking again would only be refused again.
                if (passenger == nullptr) return;
                passengers.emplace_back(passenger);
            }
            placed += k;
        }
        radius += 2.0f * r0;
    }
}

using Korvane::Runner::Spawnable;
// A crowd larger than the passenger pool can hold would only be refused passenger by passenger.
CROWDBUS_REGISTER_COMPONENT(PassengerGroup,
                            engine::InRange(CROWDBUS_FIELD(PassengerGroup, range),
                                            engine::NumberRange::Closed(0.0, PassengerGroup::kMaxCrowd)),
                            CROWDBUS_FIELD(PassengerGroup, passengerTemplate),
                            CROWDBUS_FIELD(PassengerGroup, m_MeshRenderers),
                            CROWDBUS_FIELD(PassengerGroup, m_SnapToGrid))
