#include "framework/message/MessageManager.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace MOLVE::Message {
namespace {

// The bus belongs to the test's world; every test starts and ends with it empty.
class MessageManagerTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    void SetUp() override { Bus().Clear(); }
    void TearDown() override { Bus().Clear(); }

    static MessageManager& Bus() { return *MessageManager::Instance(); }

    MsgDeletege Recorder(const std::string& name) {
        return [this, name](const Msg& msg) {
            calls.push_back(name + ":" + std::to_string(msg.Type));
            seen.push_back(&msg);
        };
    }

    std::vector<std::string> calls;
    std::vector<const Msg*> seen;
};

struct Receiver {
    std::vector<int>* values;
    void OnMsg(const Msg& msg) { values->push_back(std::any_cast<int>(msg.Data)); }
};

TEST_F(MessageManagerTest, InstanceIsOneObject) {
    EXPECT_EQ(MessageManager::Instance(), MessageManager::Instance());
}

TEST_F(MessageManagerTest, SendWithoutListenersDoesNothing) {
    engine::LogCapture capture;
    Bus().SendMsg(1, 5);

    // An entry left empty by removing its only listener behaves the same.
    const MsgDeletege only = Recorder("only");
    Bus().RegisterListener(2, only);
    Bus().RemoveListener(2, only);
    Bus().SendMsg(2);

    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(MessageManagerTest, ListenersRunInRegistrationOrderWithOneSharedMsg) {
    Bus().RegisterListener(4, Recorder("a"));
    Bus().RegisterListener(4, Recorder("b"));
    Bus().RegisterListener(5, Recorder("other type"));
    Bus().RegisterListener(4, Recorder("c"));
    std::string payload;
    Bus().RegisterListener(4, [&payload](const Msg& msg) { payload = std::any_cast<std::string>(msg.Data); });

    Bus().SendMsg(4, std::string("hello"));

    EXPECT_EQ(calls, (std::vector<std::string>{"a:4", "b:4", "c:4"}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_EQ(payload, "hello");
}

TEST_F(MessageManagerTest, DataMayBeEmpty) {
    bool hadValue = true;
    Bus().RegisterListener(3, [&hadValue](const Msg& msg) { hadValue = msg.Data.has_value(); });
    Bus().SendMsg(3);
    EXPECT_FALSE(hadValue);
}

TEST_F(MessageManagerTest, DoubleRegistrationIsCalledTwiceAndOneRemovalLeavesOne) {
    const MsgDeletege twice = Recorder("twice");
    Bus().RegisterListener(1, twice);
    Bus().RegisterListener(1, twice);
    Bus().SendMsg(1);
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    Bus().RemoveListener(1, twice);
    Bus().SendMsg(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"twice:1"}));
}

TEST_F(MessageManagerTest, RemovalTakesTheLastOccurrence) {
    const MsgDeletege a = Recorder("a");
    Bus().RegisterListener(1, a);
    Bus().RegisterListener(1, Recorder("b"));
    Bus().RegisterListener(1, a);
    Bus().RemoveListener(1, a);
    Bus().SendMsg(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(MessageManagerTest, MemberListenersAreRemovedByObjectAndMethod) {
    std::vector<int> first;
    std::vector<int> second;
    Receiver one{&first};
    Receiver two{&second};
    Bus().RegisterListener(9, MsgDeletege(&one, &Receiver::OnMsg));
    Bus().RegisterListener(9, MsgDeletege(&two, &Receiver::OnMsg));
    Bus().SendMsg(9, 1);

    Bus().RemoveListener(9, MsgDeletege(&one, &Receiver::OnMsg));
    Bus().SendMsg(9, 2);

    EXPECT_EQ(first, (std::vector<int>{1}));
    EXPECT_EQ(second, (std::vector<int>{1, 2}));
}

TEST_F(MessageManagerTest, IgnoredRemovalsChangeNothing) {
    Bus().RegisterListener(1, Recorder("kept"));
    Bus().RegisterListener(1, MsgDeletege());  // empty: ignored
    Bus().RemoveListener(1, MsgDeletege());
    Bus().RemoveListener(1, Recorder("never registered"));
    Bus().RemoveListener(77, Recorder("unknown type"));
    Bus().SendMsg(1);
    Bus().SendMsg(77);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept:1"}));
}

TEST_F(MessageManagerTest, AFailingListenerStopsTheMessageAndIsLogged) {
    Bus().RegisterListener(7, Recorder("first"));
    Bus().RegisterListener(7, [](const Msg&) { throw std::runtime_error("boom"); });
    Bus().RegisterListener(7, Recorder("third"));

    engine::LogCapture capture;
    EXPECT_NO_THROW(Bus().SendMsg(7));

    EXPECT_EQ(calls, (std::vector<std::string>{"first:7"}));
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(capture.Entries()[0].text, "SendMessage: \n7,\n boom,\n ,\n std::runtime_error: boom");

    // The next message is delivered afresh.
    calls.clear();
    Bus().SendMsg(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:7"}));
}

TEST_F(MessageManagerTest, AThrownNonExceptionIsLoggedToo) {
    Bus().RegisterListener(8, [](const Msg&) { throw 42; });
    engine::LogCapture capture;
    EXPECT_NO_THROW(Bus().SendMsg(8));
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(capture.Entries()[0].text.rfind("SendMessage: \n8,\n ", 0), 0u);
    EXPECT_TRUE(capture.Contains("int"));
}

TEST_F(MessageManagerTest, ChangesDuringASendApplyToTheNextMessage) {
    const MsgDeletege second = Recorder("second");
    const MsgDeletege late = Recorder("late");
    Bus().RegisterListener(1, [&](const Msg&) {
        calls.push_back("first");
        if (calls.size() == 1) {
            Bus().RemoveListener(1, second);
            Bus().RegisterListener(1, late);
        }
    });
    Bus().RegisterListener(1, second);

    Bus().SendMsg(1);
    Bus().SendMsg(1);

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:1", "first", "late:1"}));
}

TEST_F(MessageManagerTest, ClearDuringASendFinishesThatMessage) {
    Bus().RegisterListener(1, [&](const Msg&) {
        calls.push_back("clears");
        Bus().Clear();
    });
    Bus().RegisterListener(1, Recorder("after"));
    Bus().SendMsg(1);
    Bus().SendMsg(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"clears", "after:1"}));
}

}  // namespace
}  // namespace MOLVE::Message
