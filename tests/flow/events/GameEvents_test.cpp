#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/events/ConnectGameEvent.h"
#include "flow/events/GenericGameEventListener.h"
#include "flow/events/ItemPickedEvent.h"
#include "flow/events/LevelCompletedEvent.h"
#include "flow/events/TriggerEvent.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using Korvane::Core::AbstractGameEvent;
using Korvane::Core::GenericGameEventListener;
using Korvane::Core::IGameEventListener;
using Korvane::Gameplay::ItemPickedEvent;
using Korvane::Gameplay::LevelCompletedEvent;

namespace {

struct Recorder : IGameEventListener {
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void OnEventRaised() override {
        log.push_back(name);
        if (onRaise) onRaise();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onRaise;
};

class TestEvent final : public AbstractGameEvent {
public:
    void Reset() override { ++resets; }
    int resets = 0;
};

class TestCollider final : public engine::Collider {};

}  // namespace

TEST(GameEvent, RaiseCallsLastRegisteredFirstThenResets) {
    engine::World world;
    TestEvent event;
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log), c("C", log);
    event.AddListener(&a);
    event.AddListener(&b);
    event.AddListener(&c);
    event.AddListener(&a);  // a second add keeps one entry
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(event.resets, 1);
}

TEST(GameEvent, RaiseWithoutListenersStillResets) {
    engine::World world;
    ItemPickedEvent event;
    event.Count = 7;
    event.Raise();
    EXPECT_EQ(event.Count, -1);
}

TEST(GameEvent, PayloadIsVisibleToEveryListenerAndResetAfterAll) {
    engine::World world;
    ItemPickedEvent event;
    std::vector<int> seen;
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log);
    a.onRaise = [&] { seen.push_back(event.Count); };
    b.onRaise = [&] { seen.push_back(event.Count); };
    event.AddListener(&a);
    event.AddListener(&b);
    event.Count = 4;
    event.Raise();
    EXPECT_EQ(seen, (std::vector<int>{4, 4}));
    EXPECT_EQ(event.Count, -1);
}

TEST(GameEvent, ListenerRemovingItselfDuringRaiseSkipsNobody) {
    engine::World world;
    TestEvent event;
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log), c("C", log);
    b.onRaise = [&] { event.RemoveListener(&b); };
    event.AddListener(&a);
    event.AddListener(&b);
    event.AddListener(&c);
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    log.clear();
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "A"}));
}

TEST(GameEvent, ListenerRemovingEarlierListenersDoesNotReadPastTheEnd) {
    engine::World world;
    TestEvent event;
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log), c("C", log);
    // C, heard first, removes the two listeners registered before it.
    c.onRaise = [&] {
        event.RemoveListener(&a);
        event.RemoveListener(&b);
    };
    event.AddListener(&a);
    event.AddListener(&b);
    event.AddListener(&c);
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
    EXPECT_EQ(event.resets, 1);
}

// What one listener does during the first raise; listeners A, B, C registered in that order, so C
// hears first. Each case raises twice.
TEST(GameEvent, ChangesDuringARaiseSkipNobodyAndRepeatNobody) {
    engine::World world;  // the objects below live in a world
    struct Case {
        const char* what;
        char actor;
        std::function<void(TestEvent&, std::vector<std::unique_ptr<Recorder>>&)> act;
        std::vector<std::string> first, second;
    };
    using Listeners = std::vector<std::unique_ptr<Recorder>>;
    const std::vector<Case> cases = {
        {"the first heard removes one not yet heard",
         'C',
         [](TestEvent& e, Listeners& l) { e.RemoveListener(l[1].get()); },
         {"C", "A"},
         {"C", "A"}},
        {"the last heard removes one already heard",
         'A',
         [](TestEvent& e, Listeners& l) { e.RemoveListener(l[2].get()); },
         {"C", "B", "A"},
         {"B", "A"}},
        {"one added waits for the next raise, then hears first",
         'B',
         [](TestEvent& e, Listeners& l) { e.AddListener(l[3].get()); },
         {"C", "B", "A"},
         {"D", "C", "B", "A"}},
        {"removed and added again becomes the newest",
         'B',
         [](TestEvent& e, Listeners& l) {
             e.RemoveListener(l[1].get());
             e.AddListener(l[1].get());
         },
         {"C", "B", "A"},
         {"B", "C", "A"}},
        {"a listener freed while the event is raised is not called",
         'C',
         [](TestEvent&, Listeners& l) { l[1].reset(); },
         {"C", "A"},
         {"C", "A"}},
        {"a raise inside a raise, after a removal",
         'C',
         [](TestEvent& e, Listeners& l) {
             e.RemoveListener(l[0].get());
             e.Raise();
         },
         {"C", "C", "B", "B"},
         {"C", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEvent event;
        std::vector<std::string> log;
        Listeners listeners;
        for (const char* name : {"A", "B", "C", "D"})
            listeners.push_back(std::make_unique<Recorder>(name, log));
        bool acted = false;
        listeners[static_cast<std::size_t>(c.actor - 'A')]->onRaise = [&] {
            if (acted) return;
            acted = true;
            c.act(event, listeners);
        };
        for (std::size_t i = 0; i < 3; ++i) event.AddListener(listeners[i].get());
        event.Raise();
        EXPECT_EQ(log, c.first);
        log.clear();
        event.Raise();
        EXPECT_EQ(log, c.second);
    }
}

TEST(GameEvent, AnEventThatGoesAwayLeavesItsListenersFree) {
    engine::World world;  // the objects below live in a world
    std::vector<std::string> log;
    Recorder a("A", log);
    {
        TestEvent gone;
        gone.AddListener(&a);
    }
    TestEvent next;
    next.AddListener(&a);  // the listener's own record of the first event went with it
    next.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_EQ(next.ListenerCount(), 1u);
}

TEST(GameEvent, RemovingAnUnregisteredListenerDoesNothing) {
    engine::World world;
    TestEvent event;
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log);
    event.AddListener(&a);
    event.RemoveListener(&b);
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(GameEvent, ListenerThatGoesAwayLeavesTheEvent) {
    engine::World world;
    TestEvent event;
    std::vector<std::string> log;
    {
        Recorder gone("Gone", log);
        event.AddListener(&gone);
        EXPECT_EQ(event.ListenerCount(), 1u);
    }
    EXPECT_EQ(event.ListenerCount(), 0u);
    event.Raise();
    EXPECT_TRUE(log.empty());
}

TEST(GenericGameEventListener, CallsHandlersWhileSubscribedAndIgnoresWithoutOne) {
    engine::World world;
    auto* event = new LevelCompletedEvent();  // assets are normally owned by the resource cache
    GenericGameEventListener listener;
    listener.m_Event = event;
    listener.Subscribe();
    event->Raise();  // an empty handler ignores the event

    int heard = 0;
    listener.EventHandler.Add([&] { ++heard; });
    event->Raise();
    listener.Unsubscribe();
    event->Raise();
    EXPECT_EQ(heard, 1);
    delete event;
}

class TriggerEventTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Paths::SetAssetsDirectory(CROWDBUS_FIXTURES_DIR); }
    engine::World world;
};

TEST_F(TriggerEventTest, RaisesOnlyForThePlayerTagAndOnlyWhenSet) {
    engine::GameObject* zone = engine::Instantiate(*engine::Resources::LoadTemplate("Prefabs/WinZone"));
    auto* trigger = zone->GetComponent<Korvane::Core::TriggerEvent>();
    ASSERT_NE(trigger, nullptr);
    AbstractGameEvent* event = trigger->m_Event.Get();
    ASSERT_NE(event, nullptr);
    std::vector<std::string> log;
    Recorder heard("heard", log);
    event->AddListener(&heard);

    engine::GameObject* other = engine::GameObject::Create("Car");
    auto* collider = other->AddComponent<TestCollider>();
    trigger->OnTriggerEnter(*collider);
    EXPECT_TRUE(log.empty());

    other->SetTag("Player");
    trigger->OnTriggerEnter(*collider);
    EXPECT_EQ(log.size(), 1u);

    trigger->m_Event = nullptr;
    trigger->OnTriggerEnter(*collider);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TriggerEventTest, EveryReferenceToAnEventPathIsTheSameObject) {
    engine::GameObject* zone = engine::Instantiate(*engine::Resources::LoadTemplate("Prefabs/WinZone"));
    auto* trigger = zone->GetComponent<Korvane::Core::TriggerEvent>();
    auto* connect = zone->GetComponent<ConnectGameEvent>();
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(trigger->m_Event.Get(), connect->gameEvent.Get());
    EXPECT_EQ(trigger->m_Event.Get(), engine::Resources::Load<LevelCompletedEvent>("Events/OnWin"));
    auto* picked = engine::Resources::Load<ItemPickedEvent>("Events/OnPicked");
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Count, 3);
}
