#include "framework/message/Callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/message/InvocationList.h"

namespace MOLVE::Message {
namespace {

std::vector<std::string>* g_Calls = nullptr;

void FreeListener(int value) {
    g_Calls->push_back("free " + std::to_string(value));
}
void OtherFreeListener(int value) {
    g_Calls->push_back("other " + std::to_string(value));
}

struct Listener {
    std::string name;
    std::vector<std::string>* calls;
    void On(int value) { calls->push_back(name + " " + std::to_string(value)); }
    void Also(int value) { calls->push_back(name + " also " + std::to_string(value)); }
    void Peek(int value) const { calls->push_back(name + " peek " + std::to_string(value)); }
};

struct DerivedListener : Listener {};

class CallbackTest : public ::testing::Test {
protected:
    void SetUp() override { g_Calls = &calls; }
    void TearDown() override { g_Calls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(CallbackTest, IdentityFollowsTheTargetNotTheWrapper) {
    Listener a{"a", &calls};
    Listener b{"b", &calls};
    DerivedListener d;
    const auto lambda = [](int) {};
    const Callback<int> lambdaCallback = lambda;
    const Callback<int> lambdaCopy = lambdaCallback;

    struct Case {
        const char* what;
        Callback<int> left;
        Callback<int> right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same free function", FreeListener, FreeListener, true},
        {"different free functions", FreeListener, OtherFreeListener, false},
        {"same object and method, built twice", Callback<int>(&a, &Listener::On),
         Callback<int>(&a, &Listener::On), true},
        {"same method on another object", Callback<int>(&a, &Listener::On), Callback<int>(&b, &Listener::On),
         false},
        {"another method on the same object", Callback<int>(&a, &Listener::On),
         Callback<int>(&a, &Listener::Also), false},
        {"const method, built twice", Callback<int>(&a, &Listener::Peek), Callback<int>(&a, &Listener::Peek),
         true},
        {"base method through a derived object", Callback<int>(&d, &Listener::On),
         Callback<int>(static_cast<Listener*>(&d), &Listener::On), true},
        {"a copy of a lambda callback", lambdaCallback, lambdaCopy, true},
        {"the same lambda wrapped twice", Callback<int>(lambda), Callback<int>(lambda), false},
        {"a free function and a lambda", FreeListener, lambdaCallback, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
}

TEST_F(CallbackTest, EmptyCallbacks) {
    EXPECT_TRUE(Callback<int>().Empty());
    EXPECT_TRUE(Callback<int>(nullptr).Empty());
    void (*none)(int) = nullptr;
    EXPECT_TRUE(Callback<int>(none).Empty());
    Listener* nobody = nullptr;
    EXPECT_TRUE(Callback<int>(nobody, &Listener::On).Empty());
    EXPECT_FALSE(Callback<int>(FreeListener).Empty());
}

TEST_F(CallbackTest, MemberCallbacksCallTheirObject) {
    Listener a{"a", &calls};
    const Callback<int> on(&a, &Listener::On);
    const Callback<int> peek(&a, &Listener::Peek);
    on(1);
    peek(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "a peek 2"}));
}

TEST_F(CallbackTest, ListCallsInOrderAndRemovesTheLastOccurrence) {
    Listener a{"a", &calls};
    InvocationList<int> list;
    list.Add(Callback<int>(&a, &Listener::On));
    list.Add(FreeListener);
    list.Add(Callback<int>(&a, &Listener::On));
    list.Add(Callback<int>());  // ignored
    EXPECT_EQ(list.Count(), 3u);

    list.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "free 1", "a 1"}));

    // Removing the last "a" leaves "a" before "free"; removing the first would reverse them.
    EXPECT_TRUE(list.Remove(Callback<int>(&a, &Listener::On)));
    EXPECT_FALSE(list.Remove(OtherFreeListener));
    calls.clear();
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 2", "free 2"}));

    list.Clear();
    EXPECT_TRUE(list.Empty());
    calls.clear();
    list.Invoke(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CallbackTest, ChangesDuringACallApplyFromTheNextCall) {
    InvocationList<int> list;
    Callback<int> second = [this](int v) { calls.push_back("second " + std::to_string(v)); };
    Callback<int> added = [this](int v) { calls.push_back("added " + std::to_string(v)); };
    Callback<int> first = [&](int v) {
        calls.push_back("first " + std::to_string(v));
        if (v == 1) {
            list.Remove(second);
            list.Add(added);
        }
    };
    list.Add(first);
    list.Add(second);

    list.Invoke(1);
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2", "added 2"}));
}

TEST_F(CallbackTest, ClearingTheListFromInsideACallIsSafe) {
    InvocationList<int> list;
    list.Add([&](int) {
        calls.push_back("clears");
        list.Clear();
    });
    list.Add([&](int) { calls.push_back("still called"); });
    list.Invoke(0);
    list.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"clears", "still called"}));
}

}  // namespace
}  // namespace MOLVE::Message
