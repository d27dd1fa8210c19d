/*
 * Checks a pickup by calling it directly, without physics: a touch by an object tagged "Player"
 * raises the event with the pickup's count and hides the object, and SnapToGrid moves a placed
 * object onto the level definition's grid. The count travels through the shared event object,
 * which holds it only during the raise.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LevelTestSupport.h"
#include "platform/physics/BoxCollider.h"
#include "runner/ItemPickupTrigger.h"
#include "runner/LevelDefinition.h"

namespace {

struct CountListener : Korvane::Core::IGameEventListener {
    // Neither a count used here nor the event's reset value of -1, so -100 still standing means
    // nothing was heard.
    int heardCount = -100;
    Korvane::Gameplay::ItemPickedEvent* event = nullptr;
    // Copies the count during the raise, because the event is back at -1 once the raise is over.
    void OnEventRaised() override { heardCount = event->Count; }
};

class PickupTest : public LevelWorldTest {};

}  // namespace

TEST_F(PickupTest, OnlyThePlayersTouchReportsTheCountAndHidesThePickup) {
    auto event = std::make_unique<Korvane::Gameplay::ItemPickedEvent>();
    CountListener listener;
    listener.event = event.get();
    event->AddListener(&listener);

    engine::GameObject* object = engine::GameObject::Create("Coin");
    auto* pickup = object->AddComponent<Korvane::Gameplay::ItemPickupTrigger>();
    pickup->m_Event = event.get();
    pickup->m_Count = 3;

    engine::GameObject* stranger = engine::GameObject::Create("Stranger");
    auto* strangerBox = stranger->AddComponent<engine::BoxCollider>();
    pickup->OnTriggerEnter(*strangerBox);
    EXPECT_EQ(listener.heardCount, -100);
    EXPECT_TRUE(object->ActiveSelf());

    engine::GameObject* player = engine::GameObject::Create("Bus");
    player->SetTag("Player");
    pickup->OnTriggerEnter(*player->AddComponent<engine::BoxCollider>());
    EXPECT_EQ(listener.heardCount, 3);
    EXPECT_EQ(event->Count, -1);  // the payload is reset after the raise
    EXPECT_FALSE(object->ActiveSelf());
    // A reset does not bring a collected pickup back into view.
    pickup->ResetSpawnable();
    EXPECT_FALSE(object->ActiveSelf());
    // The listener lives on the stack, so it is taken off the event before it goes out of scope.
    event->RemoveListener(&listener);
}

// With a grid of 1, x = 2.5 goes to 2 and z = 3.5 to 4, the even neighbours, while y keeps its
// 1.3.
TEST_F(PickupTest, SnappingRoundsToTheDefinitionsGridHalfToEven) {
    auto definition = Definition(100, 5);
    definition->GridSize = 1.0f;
    engine::GameObject* object = engine::GameObject::Create("Placed");
    auto* placed = object->AddComponent<Korvane::Gameplay::ItemPickupTrigger>();
    placed->SetLevelDefinition(definition.get());
    const struct {
        engine::Vector3 from, to;
    } cases[] = {{{2.5f, 1.3f, 3.5f}, {2, 1.3f, 4}}, {{-0.4f, 0, 7.6f}, {0, 0, 8}}};
    for (const auto& c : cases) {
        object->transform().SetPosition(c.from);
        placed->SnapToGrid();
        EXPECT_EQ(object->transform().Position(), c.to);
        EXPECT_EQ(placed->SavedPosition(), c.to);
    }
    definition->SnapToGrid = false;
    object->transform().SetPosition({2.5f, 0, 0});
    placed->SnapToGrid();
    EXPECT_EQ(object->transform().Position(), engine::Vector3(2.5f, 0, 0));
}
