/*
 * Checks the order of a level load: the bus must already be reset when the placed objects get
 * their ResetSpawnable call. A probe component placed by the level looks at the bus from inside
 * that call and keeps what it saw, and the test reads the probes back through the LevelManager.
 */
#include <gtest/gtest.h>

#include "BusSupport.h"
#include "LevelTestSupport.h"
#include "platform/core/Fields.h"
#include "runner/GameManager.h"
#include "runner/LevelManager.h"
#include "runner/Spawnable.h"
#include "support/TestTypes.h"

namespace {

// Records what the bus looked like when the level reset reached it.
class ResetProbe final : public Korvane::Runner::Spawnable {
public:
    // The bus counts as reset when it can no longer move and has nobody aboard; a missing bus
    // counts as not reset.
    void ResetSpawnable() override {
        ++resets;
        auto* bus = Korvane::Runner::PlayerController::Instance();
        busWasReset = bus != nullptr && !bus->moveable && bus->Container()->PassengerCount() == 0;
    }
    int resets = 0;
    bool busWasReset = false;
};

class LevelResetTest : public LevelWorldTest {};

}  // namespace

// Makes the type name "ResetProbe" in the JSON below resolve to this class.
CROWDBUS_REGISTER_COMPONENT(ResetProbe)
CROWDBUS_TEST_TYPES(ResetProbe)

TEST_F(LevelResetTest, TheBusIsResetBeforeEveryPlacedObject) {
    auto* bus = bus_support::MakeBus({0, 0, 0}, 1.0f);
    ASSERT_NE(bus, nullptr);
    bus_support::Settle(world, *bus, 1.0f);
    // Movable and with four aboard, the bus is plainly not reset before the load, so the probes
    // cannot pass by chance.
    bus->moveable = true;
    bus_support::Board(*bus, 4);

    const nlohmann::json probeNode = {{"name", "Probe"}, {"components", {{{"type", "ResetProbe"}}}}};
    engine::GameObject* probeTemplate = engine::Resources::TemplateFromJson(probeNode, "probe");
    ASSERT_NE(probeTemplate, nullptr);
    auto definition = Definition(60, 6);
    Korvane::Runner::LevelDefinition::SpawnableObject entry;
    entry.SpawnableTemplate = probeTemplate;
    // The same entry twice places two separate probes.
    definition->Spawnables = {entry, entry};

    auto* manager = engine::GameObject::Create("GameManager")->AddComponent<Korvane::Runner::GameManager>();
    manager->LoadLevel(definition.get());
    // Half the level width of 6.
    EXPECT_FLOAT_EQ(bus->MaxXPosition(), 3.0f);
    const auto& placed = Korvane::Runner::LevelManager::Instance()->ActiveSpawnables();
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& ref : placed) {
        auto* probe = dynamic_cast<ResetProbe*>(ref.Get());
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->resets, 1);
        EXPECT_TRUE(probe->busWasReset);
    }
    // Starting the game resets the placed objects once more, on top of the reset done by the load.
    manager->StartGame();
    EXPECT_EQ(dynamic_cast<ResetProbe*>(placed[0].Get())->resets, 2);
}
