/*
 * Keeps the bus's load: who is aboard, who is still being taken on, how many fit and what the
 * count label shows. AddPassenger puts a passenger on the waiting list and moves it to the aboard
 * list within the same call; the GetPassenger overloads and ClearPassengers take passengers out,
 * and RecalculateStandPositions throws off those a smaller bus cannot hold. While enabled, the
 * store is registered for GameUpdate, which refreshes the label and brings back passengers outside
 * the box. That second step waits until RecalculateStandPositions has supplied a size.
 */
#include "bus/PassengerContainer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "bus/CarBehaviour.h"
#include "bus/Passenger.h"
#include "flow/audio/AudioManager.h"
#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateExtend.h"
#include "framework/utils/Layer.h"
#include "fx/VibratorManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace {
constexpr float kStandSpread = 0.2f;
constexpr float kStandHeight = 0.75f;

// With 40 seats and a capacity of 60, a count of 40 is white, 41 to 59 yellow, and 60 or more red.
// The seat test comes first, so a full bus with no extra places stays white.
const char* HexOf(std::int32_t shown, std::int32_t seats, std::int32_t capacity) {
    if (shown <= seats) return "FFFFFF";
    if (shown < capacity) return "FFEB04";
    return "FF0000";
}

void PlayHandOutFeedback() {
    Korvane::Runner::AudioManager::Instance()->PlayMusic(Korvane::Runner::SoundID::ButtonSound, false);
    VibratorManager::Trigger(engine::HapticTypes::LightImpact);
}

// Matches by address, so a reference whose passenger is gone matches nobody.
template <typename List>
auto Find(List& list, const Passenger& p) {
    return std::find_if(list.begin(), list.end(),
                        [&p](const engine::Ref<Passenger>& r) { return r.Get() == &p; });
}
// Room kept in the passenger and child lists: the largest bus's full load, with some to spare.
constexpr std::size_t kLoadRoom = 192;

}  // namespace

// Passengers on the waiting list hold a place too: with a capacity of 10, nine aboard and one
// waiting leave no room.
bool PassengerContainer::Available() const {
    return PassengerCount() + static_cast<std::int32_t>(busWayingPassengers.size()) < Capacity();
}

std::int32_t PassengerContainer::ShownCount() const {
    return PassengerCount() + static_cast<std::int32_t>(busWayingPassengers.size());
}

void PassengerContainer::OnEnable() {
    if (m_Registered) return;
    MOLVE::Manager::UpdateExtend::Regist(this);
    m_Registered = true;
}

void PassengerContainer::OnDisable() {
    if (!m_Registered) return;
    MOLVE::Manager::UpdateExtend::Remove(this);
    m_Registered = false;
}

void PassengerContainer::PruneDead() {
    // A passenger destroyed behind the store's back (its scene went) no longer counts.
    std::erase_if(passengers, [](const engine::Ref<Passenger>& r) { return r.Get() == nullptr; });
}

void PassengerContainer::RecalculateStandPositions(const BusSize& size) {
    // Dead references go first; otherwise they would count towards the load and a living passenger
    // could be thrown off in their place.
    PruneDead();
    m_Size = size;
    m_Sized = true;
    m_MaxRoomCount = size.Seats();
    m_AddCount = size.ExtraPlaces();

    const std::int32_t capacity = Capacity();
    // Boarding parents each passenger here. Both lists get room for the largest bus's load (96
    // seats and 82 extra places) at once, as the size grows a place at a time while the bus drives.
    const std::size_t room =
        std::max<std::size_t>(kLoadRoom, static_cast<std::size_t>(std::max(capacity, 0)));
    // Asking for at least double keeps growth by single places from reallocating each time: when
    // 193 places are needed and 192 are reserved, room for 384 is made.
    if (passengers.capacity() < room) passengers.reserve(std::max(room, 2 * passengers.capacity()));
    const auto& children = gameObject().Children();
    if (children.capacity() < children.size() + room)
        gameObject().ReserveChildren(std::max(children.size() + room, 2 * children.capacity()));
    // The latest boarders leave first; the list keeps boarding order.
    while (PassengerCount() > capacity) {
        engine::Ref<Passenger> last = passengers.back();
        passengers.pop_back();
        if (Passenger* p = last.Get()) p->FlyDestory();
    }
}

engine::Vector3 PassengerContainer::OffsetPosition() const {
    const engine::Vector3 r = engine::Random::InsideUnitSphere();
    // Only the x and z of the random point are used, so a passenger lands within 0.2 of the middle
    // at a fixed height.
    return {r.x * kStandSpread, kStandHeight, r.z * kStandSpread};
}

// Adding someone already aboard or waiting does nothing, not even the sound. Capacity is not
// tested here, so a caller that must not overfill the bus asks Available first.
void PassengerContainer::AddPassenger(Passenger& p) {
    if (IsAboard(p) || Find(busWayingPassengers, p) != busWayingPassengers.end()) return;
    PlayHandOutFeedback();
    busWayingPassengers.emplace_back(&p);
    p.gameObject().SetLayer(Layer::OnBus);
    // Two pointers fit std::function's own storage; the action runs before SetScaleDestination returns.
    p.SetScaleDestination(transform(), OffsetPosition(), [this, boarding = &p] {
        const engine::Ref<Passenger> ref(boarding);
        // Leaves the waiting list before joining the aboard list, so the passenger is not counted
        // twice. The boarding total stops at the largest value instead of overflowing, and
        // listeners are told last, when both lists and the total are up to date.
        const auto it = std::find(busWayingPassengers.begin(), busWayingPassengers.end(), ref);
        if (it != busWayingPassengers.end()) busWayingPassengers.erase(it);
        if (ref.Get() == nullptr) return;
        passengers.push_back(ref);
        if (m_BoardedCount < std::numeric_limits<std::int32_t>::max()) ++m_BoardedCount;
        NotifyCountChange();
    });
}

Passenger* PassengerContainer::GetPassenger(Side side, engine::Vector3& downPosition, bool disablePhysics) {
    // Pruning here is what lets the passenger picked below be used without a null check, and keeps
    // a list of dead references from passing as a load.
    PruneDead();
    // Stays zero when nobody is aboard, when side is None or when there is no body, so the caller
    // cannot take zero for a door position.
    downPosition = {0.0f, 0.0f, 0.0f};
    if (passengers.empty()) return nullptr;
    PlayHandOutFeedback();
    if (side != Side::None)
        if (CarBehaviour* body = Body()) downPosition = body->GetDoorPosition(side);
    // The index must stay below the count, since it is used on the list directly.
    const int index = engine::Random::Range(0, PassengerCount());
    Passenger* p = passengers[static_cast<std::size_t>(index)].Get();
    passengers.erase(passengers.begin() + index);
    if (disablePhysics) p->DisablePhysics();
    NotifyCountChange();
    return p;
}

// Takes out one particular passenger. Someone not on the aboard list, including one still waiting,
// is left untouched and gives no feedback.
void PassengerContainer::GetPassenger(Passenger& p) {
    const auto it = Find(passengers, p);
    if (it == passengers.end()) return;
    PlayHandOutFeedback();
    passengers.erase(it);
    p.DisablePhysics();
    NotifyCountChange();
}

bool PassengerContainer::IsAboard(const Passenger& p) const {
    return Find(passengers, p) != passengers.end();
}

void PassengerContainer::RegistOnPassengerCountChange(std::function<void()> handler) {
    if (!handler) return;
    // Only the new handler is called, so it can start from the current count without the others
    // hearing a change. The token is not returned to the caller.
    onPassengerCountChange.InvokeOne(onPassengerCountChange.Add(std::move(handler)));
}

void PassengerContainer::NotifyCountChange() {
    onPassengerCountChange.Invoke();
}

void PassengerContainer::ClearPassengers() {
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    for (const auto& ref : passengers)
        if (Passenger* p = ref.Get()) pool->Destory(p);
    for (const auto& ref : busWayingPassengers)
        if (Passenger* p = ref.Get()) pool->Destory(p);
    // The lists are emptied only after both loops have handed their passengers to the pool. Count
    // listeners are not called, and m_BoardedCount keeps its value.
    passengers.clear();
    busWayingPassengers.clear();
}

engine::Color PassengerContainer::CountColor(std::int32_t shown) const {
    bool ok = false;
    const std::string hex = std::string("#") + HexOf(shown, m_MaxRoomCount, Capacity());
    return engine::Color::FromHex(hex, engine::Color::white, &ok);
}

// The second number is the seat count, not the capacity, so 45 aboard with 40 seats reads 45 / 40.
// The longest text, with two eleven-character numbers, is 48 characters and fits the buffer with
// its terminator.
void PassengerContainer::FormatCount(std::int32_t shown, char (&buffer)[64]) const {
    std::snprintf(buffer, sizeof buffer, "<color=#%s>%d</color> / %d",
                  HexOf(shown, m_MaxRoomCount, Capacity()), static_cast<int>(shown),
                  static_cast<int>(m_MaxRoomCount));
}

std::string PassengerContainer::CountText(std::int32_t shown) const {
    char buffer[64];
    FormatCount(shown, buffer);
    return buffer;
}

void PassengerContainer::ShowCount(bool show) {
    engine::ui::Text* label = numTxt.Get();
    if (label != nullptr && label->gameObject().ActiveSelf() != show) label->gameObject().SetActive(show);
}

void PassengerContainer::GameUpdate() {
    engine::ui::Text* label = numTxt.Get();
    if (label != nullptr) {
        const std::int32_t shown = ShownCount();
        // The text is rebuilt only when something it shows has changed. The extra places are
        // compared too, because they move the point where the count turns red even if both numbers
        // stay the same.
        if (shown != m_LastShown || m_MaxRoomCount != m_LastMax || m_AddCount != m_LastAdd) {
            m_LastShown = shown;
            m_LastMax = m_MaxRoomCount;
            m_LastAdd = m_AddCount;
            char text[64];
            FormatCount(shown, text);
            label->SetText(text);
        }
    }
    if (!m_Sized) return;
    // The contact box's footprint: the box follows the same size.
    const engine::Vector3 size{m_Size.FootprintX(), 0.0f, m_Size.FootprintZ()};
    const CarBehaviour* body = Body();
    const CarDeformer* deformer = body != nullptr ? body->DeformBehaviour() : nullptr;
    const float deform = deformer != nullptr ? deformer->DeformValue() : 0.0f;
    for (const auto& ref : passengers) {
        Passenger* p = ref.Get();
        // The bulge is read once before the loop and passed in, so passengers are all tested
        // against the same box. One outside it is set back near the middle and stays on the list.
        if (p == nullptr || p->IsInCollider(size, deform)) continue;
        p->transform().SetLocalPosition(OffsetPosition());
    }
}

CROWDBUS_REGISTER_COMPONENT(PassengerContainer, CROWDBUS_FIELD(PassengerContainer, numTxt))
