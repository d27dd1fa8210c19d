/*
 * Pins down what a delegate does when its handlers change during an invoke, how tokens and
 * equality identify registrations, and that invoking does not allocate. The usual pattern is to
 * add handlers that append to a Log, invoke, and compare the Log with the expected calls. Two
 * table-driven tests apply the same changes under different modes, one in registration order and
 * one newest first. Handlers hold references to the test's locals, so those must outlive every
 * invoke.
 */
#include "platform/core/Delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/CountingAllocator.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Three handlers "a", "b", "c" registered in that order; "a" does something to the delegate on
// the first invoke only. Each case invokes twice and records who was called each time.
struct ReentryCase {
    const char* what;
    DelegateMode mode;
    // Runs inside "a". All three adds are complete by then, so tokens[0], [1] and [2] belong to
    // "a", "b" and "c".
    std::function<void(Delegate<int>&, const std::vector<int>& tokens, Log& log)> duringFirst;
    // An entry is the handler's name followed by the invoke's argument: "b2" is "b" called by
    // Invoke(2), and "a9" comes from the nested Invoke(9).
    Log expected;
};

TEST(DelegateTest, ChangesWhileInvokingFollowTheMode) {
    const auto addD = [](Delegate<int>& d, const std::vector<int>&, Log& log) {
        d.Add([&log](int v) { log.push_back("d" + std::to_string(v)); });
    };
    const auto removeB = [](Delegate<int>& d, const std::vector<int>& t, Log&) { d.Remove(t[1]); };
    const auto removeSelf = [](Delegate<int>& d, const std::vector<int>& t, Log&) { d.Remove(t[0]); };
    const auto clear = [](Delegate<int>& d, const std::vector<int>&, Log&) { d.Clear(); };
    // Under Live the order is a1, then a9 and b9 from the nested invoke, then b1 as the outer one
    // resumes without "c". Under Snapshot the outer invoke still holds "c", so c1 follows b1.
    const auto nested = [](Delegate<int>& d, const std::vector<int>& t, Log&) {
        d.Remove(t[2]);
        d.Invoke(9);  // begins after the removal: never calls "c"
    };
    // The new handler goes to the end and does not take over the place of "b", which is why b'2
    // comes after c2.
    const auto removeThenReadd = [](Delegate<int>& d, const std::vector<int>& t, Log& log) {
        d.Remove(t[1]);
        d.Add([&log](int v) { log.push_back("b'" + std::to_string(v)); });
    };

    const std::vector<ReentryCase> cases = {
        {"live: an added handler waits",
         DelegateMode::Live,
         addD,
         {"a1", "b1", "c1", "a2", "b2", "c2", "d2"}},
        {"growing: an added handler hears this invoke",
         DelegateMode::Growing,
         addD,
         {"a1", "b1", "c1", "d1", "a2", "b2", "c2", "d2"}},
        {"snapshot: an added handler waits",
         DelegateMode::Snapshot,
         addD,
         {"a1", "b1", "c1", "a2", "b2", "c2", "d2"}},
        {"live: a removed later handler is not called",
         DelegateMode::Live,
         removeB,
         {"a1", "c1", "a2", "c2"}},
        {"growing: a removed later handler is not called",
         DelegateMode::Growing,
         removeB,
         {"a1", "c1", "a2", "c2"}},
        {"snapshot: a removed handler still hears this invoke",
         DelegateMode::Snapshot,
         removeB,
         {"a1", "b1", "c1", "a2", "c2"}},
        {"live: removing itself skips no one",
         DelegateMode::Live,
         removeSelf,
         {"a1", "b1", "c1", "b2", "c2"}},
        {"growing: removing itself skips no one",
         DelegateMode::Growing,
         removeSelf,
         {"a1", "b1", "c1", "b2", "c2"}},
        {"live: clearing stops the rest", DelegateMode::Live, clear, {"a1"}},
        {"snapshot: clearing lets this invoke finish", DelegateMode::Snapshot, clear, {"a1", "b1", "c1"}},
        {"live: a nested invoke skips the removed",
         DelegateMode::Live,
         nested,
         {"a1", "a9", "b9", "b1", "a2", "b2"}},
        {"snapshot: a nested invoke skips the removed, the outer one still calls it",
         DelegateMode::Snapshot,
         nested,
         {"a1", "a9", "b9", "b1", "c1", "a2", "b2"}},
        {"snapshot: removed and added again",
         DelegateMode::Snapshot,
         removeThenReadd,
         {"a1", "b1", "c1", "a2", "c2", "b'2"}},
        {"growing: removed and added again",
         DelegateMode::Growing,
         removeThenReadd,
         {"a1", "c1", "b'1", "a2", "c2", "b'2"}},
    };

    for (const ReentryCase& c : cases) {
        Delegate<int> d(c.mode);
        Log log;
        std::vector<int> tokens;
        bool first = true;
        // Captures tokens by reference because the vector is still empty here; it is read only
        // once the first invoke is running.
        tokens.push_back(d.Add([&](int v) {
            log.push_back("a" + std::to_string(v));
            // Keeps the change to a single run: the nested Invoke(9) fails the first test, and the
            // flag, cleared before the action, stops a repeat with 1.
            if (v == 1 && first) {
                first = false;
                c.duringFirst(d, tokens, log);
            }
        }));
        tokens.push_back(d.Add([&log](int v) { log.push_back("b" + std::to_string(v)); }));
        tokens.push_back(d.Add([&log](int v) { log.push_back("c" + std::to_string(v)); }));
        d.Invoke(1);
        d.Invoke(2);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST(DelegateTest, TokensRemoveOnceAndDuplicatesAreCalledTwice) {
    Delegate<> d;
    int calls = 0;
    // Adding the same callable twice makes two registrations with their own tokens, so removing
    // one leaves the other. The calls go from 2 after the first invoke to 3 after the second.
    const auto count = [&calls] { ++calls; };
    const int first = d.Add(count);
    const int second = d.Add(count);
    EXPECT_NE(first, second);
    EXPECT_EQ(d.Count(), 2u);
    d.Invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(d.Remove(first));
    // A token that is already used up and one that was not handed out both give false, without
    // disturbing the handler that remains.
    EXPECT_FALSE(d.Remove(first));
    EXPECT_FALSE(d.Remove(12345));
    d.Invoke();
    EXPECT_EQ(calls, 3);
    d.Clear();
    EXPECT_TRUE(d.Empty());
    // Tokens are not handed out again after a clear.
    EXPECT_GT(d.Add(count), second);
}

// An empty handler is still a registration that Remove can find, but Empty() does not count it,
// Invoke passes over it and InvokeOne reports that nothing was called.
TEST(DelegateTest, AnEmptyHandlerHoldsATokenButIsNeverCalled) {
    Delegate<> d;
    const int token = d.Add(nullptr);
    EXPECT_TRUE(d.Empty());
    EXPECT_NO_THROW(d.Invoke());
    EXPECT_FALSE(d.InvokeOne(token));
    EXPECT_TRUE(d.Remove(token));
}

// A handler with an identity, as the framework's callbacks have.
struct Named {
    std::string name;
    Log* log;
    void operator()() const { log->push_back(name); }
    // An empty name makes the handler itself empty, which the ForEachHandler test uses to plant
    // one in the middle of the list.
    explicit operator bool() const { return !name.empty(); }
    // Identity is the name alone; the log pointer plays no part in matching.
    bool operator==(const Named& other) const { return name == other.name; }
};

TEST(DelegateTest, RemoveLastTakesTheLastEqualRegistration) {
    Log log;
    BasicDelegate<Named> d;
    d.Add({"x", &log});
    d.Add({"y", &log});
    d.Add({"x", &log});
    // From x, y, x this takes the third registration and leaves x, y. The order of the Log below
    // is what tells the two equal handlers apart.
    EXPECT_TRUE(d.RemoveLast({"x", &log}));
    EXPECT_FALSE(d.RemoveLast({"z", &log}));
    d.Invoke();
    EXPECT_EQ(log, (Log{"x", "y"}));  // removing the first "x" would give "y", "x"
}

TEST(DelegateTest, InvokeOneCallsOnlyThatHandler) {
    Delegate<int> d(DelegateMode::Growing);
    Log log;
    d.Add([&log](int v) { log.push_back("a" + std::to_string(v)); });
    const int b = d.Add([&log](int v) { log.push_back("b" + std::to_string(v)); });
    EXPECT_TRUE(d.InvokeOne(b, 5));
    EXPECT_EQ(log, (Log{"b5"}));
    d.Remove(b);
    // A removed token gives false and calls nothing, so the log keeps its single line.
    EXPECT_FALSE(d.InvokeOne(b, 6));
    EXPECT_EQ(log.size(), 1u);
}

TEST(DelegateTest, AHandlerThatRemovesItselfAndAddsManyKeepsRunningSafely) {
    // Small enough to live inside the handler itself: it must not move while it runs, however
    // much the list grows under it (the sanitizer build reads freed memory otherwise).
    struct Context {
        Delegate<>* delegate;
        int self;
        std::vector<int> heard;
    };
    Delegate<> d(DelegateMode::Growing);
    Context ctx{&d, 0, {}};
    const int tag = 7;
    // The tag is captured by value, so reading it after the removal and the 32 adds touches
    // storage inside the running handler. Capturing it by reference would make the test prove
    // nothing.
    ctx.self = d.Add([context = &ctx, tag] {
        // Removes the handler that is running. Its captures have to survive until it returns,
        // since context and tag are both read again below.
        context->delegate->Remove(context->self);
        for (int i = 0; i < 32; ++i) context->delegate->Add([] {});
        context->heard.push_back(tag);
    });
    d.Invoke();
    EXPECT_EQ(ctx.heard, (std::vector<int>{tag}));
    // The handler itself is gone, which leaves exactly the 32 it added.
    EXPECT_EQ(d.Count(), 32u);
}

TEST(DelegateTest, AThrowingHandlerEndsTheInvokeAndLeavesTheDelegateUsable) {
    Delegate<> d;
    Log log;
    int thrower = 0;
    thrower = d.Add([&] {
        log.push_back("throws");
        throw std::runtime_error("broken");
    });
    d.Add([&log] { log.push_back("after"); });
    // The exception passes through Invoke to the caller, and "after" is not reached.
    EXPECT_THROW(d.Invoke(), std::runtime_error);
    EXPECT_EQ(log, (Log{"throws"}));

    // The handler's captures go at once when nothing is invoking any more.
    auto alive = std::make_shared<int>(1);
    // Watches the captured object without owning it. After alive.reset() the only owner left is
    // the handler inside the delegate.
    const std::weak_ptr<int> watch = alive;
    const int holder = d.Add([alive] {});
    alive.reset();
    d.Remove(holder);
    // Fails if the earlier throw left the delegate believing that an invoke was still running,
    // because the captures would then be held back.
    EXPECT_TRUE(watch.expired());
    d.Remove(thrower);
    log.clear();
    d.Invoke();
    EXPECT_EQ(log, (Log{"after"}));
}

TEST(DelegateTest, ACopyTakesThePresentHandlersAndIsIndependent) {
    Delegate<> d;
    Log log;
    const int a = d.Add([&log] { log.push_back("a"); });
    d.Add([&log] { log.push_back("b"); });
    // Taken while both handlers are present. Removing "a" from d afterwards leaves the copy alone,
    // so the copy logs a, b and d adds only b.
    Delegate<> copy = d;
    d.Remove(a);
    copy.Invoke();
    d.Invoke();
    EXPECT_EQ(log, (Log{"a", "b", "b"}));
    EXPECT_TRUE(copy.Remove(a));  // the same tokens
}

// Newest first: "c", "b", "a" registered a, b, c; "c" (called first) acts on the first invoke.
TEST(DelegateTest, InvokeNewestFirstCallsInReverseAndFollowsTheMode) {
    struct Case {
        const char* what;
        DelegateMode mode;
        std::function<void(Delegate<int>&, const std::vector<int>& tokens, Log& log)> duringFirst;
        Log expected;
    };
    const auto addD = [](Delegate<int>& d, const std::vector<int>&, Log& log) {
        d.Add([&log](int v) { log.push_back("d" + std::to_string(v)); });
    };
    // "a" is the last to be called in this direction, so it is still waiting when "c" removes it.
    const auto removeA = [](Delegate<int>& d, const std::vector<int>& t, Log&) { d.Remove(t[0]); };
    const auto removeSelf = [](Delegate<int>& d, const std::vector<int>& t, Log&) { d.Remove(t[2]); };
    // Logs c1, then c9 and a9 from the nested invoke, since "b" is already removed. The outer
    // invoke then goes on to a1, and the second one gives c2, a2.
    const auto nested = [](Delegate<int>& d, const std::vector<int>& t, Log&) {
        d.Remove(t[1]);
        d.InvokeNewestFirst(9);
    };
    // Growing makes no difference to an added handler here: "d" is newer than "c", and the walk
    // moves towards older handlers, so "d" is first heard in the second invoke.
    const std::vector<Case> cases = {
        {"live: an added handler waits",
         DelegateMode::Live,
         addD,
         {"c1", "b1", "a1", "d2", "c2", "b2", "a2"}},
        {"growing: an added handler waits too",
         DelegateMode::Growing,
         addD,
         {"c1", "b1", "a1", "d2", "c2", "b2", "a2"}},
        {"live: a removed handler not yet called is skipped",
         DelegateMode::Live,
         removeA,
         {"c1", "b1", "c2", "b2"}},
        {"snapshot: a removed handler still hears this invoke",
         DelegateMode::Snapshot,
         removeA,
         {"c1", "b1", "a1", "c2", "b2"}},
        {"live: removing itself skips no one",
         DelegateMode::Live,
         removeSelf,
         {"c1", "b1", "a1", "b2", "a2"}},
        {"live: a nested invoke", DelegateMode::Live, nested, {"c1", "c9", "a9", "a1", "c2", "a2"}},
    };
    for (const Case& c : cases) {
        Delegate<int> d(c.mode);
        Log log;
        std::vector<int> tokens;
        bool first = true;
        tokens.push_back(d.Add([&log](int v) { log.push_back("a" + std::to_string(v)); }));
        tokens.push_back(d.Add([&log](int v) { log.push_back("b" + std::to_string(v)); }));
        tokens.push_back(d.Add([&](int v) {
            log.push_back("c" + std::to_string(v));
            if (v == 1 && first) {
                first = false;
                c.duringFirst(d, tokens, log);
            }
        }));
        d.InvokeNewestFirst(1);
        d.InvokeNewestFirst(2);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

// The nested invoke begins after "late" was added and therefore calls it first, then "a" again,
// which returns early. The outer invoke began before that add and does not call "late", so the log
// ends at three lines.
TEST(DelegateTest, InvokeNewestFirstInsideAnInvokeReachesHandlersAddedBeforeIt) {
    Delegate<> d;
    Log log;
    bool once = true;
    d.Add([&] {
        log.push_back("a");
        if (!once) return;
        // Must be cleared before the nested invoke, which calls this same handler again and would
        // otherwise recurse without end.
        once = false;
        d.Add([&log] { log.push_back("late"); });
        d.InvokeNewestFirst();
    });
    d.Invoke();
    EXPECT_EQ(log, (Log{"a", "late", "a"}));
}

TEST(DelegateTest, ForEachHandlerVisitsThePresentInOrder) {
    Log log;
    BasicDelegate<Named> d;
    for (const char* name : {"x", "", "y", "z"}) d.Add({name, &log});  // "" is an empty handler
    // Leaves x, the empty handler and z. The visit passes over both the removed and the empty one,
    // and the empty log shows that visiting does not call the handlers.
    d.RemoveLast({"y", &log});
    Log seen;
    d.ForEachHandler([&seen](const Named& n) { seen.push_back(n.name); });
    EXPECT_EQ(seen, (Log{"x", "z"}));
    EXPECT_TRUE(log.empty());
}

TEST(DelegateTest, InvokingAllocatesNothing) {
    for (const DelegateMode mode : {DelegateMode::Live, DelegateMode::Growing, DelegateMode::Snapshot}) {
        Delegate<int> d(mode);
        long total = 0;
        const std::string big(100, 'x');  // a capture too large for the handler's own buffer
        for (int i = 0; i < 8; ++i)
            d.Add([&total, big](int v) { total += v + static_cast<long>(big.size()); });
        // Declared before the Add so that the handler can capture it by reference; it holds the
        // real token by the time the handler runs.
        int removable = 0;
        removable = d.Add([&d, &removable](int) { d.Remove(removable); });
        // Read after all registrations, because storing the large captures may allocate. Only the
        // two invokes are measured, including the self-removal in the first.
        const std::size_t before = crowdbus::support::AllocationCount();
        d.Invoke(1);
        d.Invoke(2);
        EXPECT_EQ(crowdbus::support::AllocationCount(), before) << static_cast<int>(mode);
        // The first invoke adds 8 * 101 = 808 and the second 8 * 102 = 816, so a handler skipped
        // or called twice because of the removal would change the sum.
        EXPECT_EQ(total, 8 * (1 + 100) + 8 * (2 + 100));
        EXPECT_EQ(d.Count(), 8u);
    }
}

}  // namespace
}  // namespace engine
