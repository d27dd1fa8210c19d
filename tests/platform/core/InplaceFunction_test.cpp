/*
 * Checks the empty, call, copy, move and destroy behaviour of a callable wrapper, using captured
 * counters and a shared pointer's use count to see what happens to the stored target.
 */
#include "platform/core/InplaceFunction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Action = engine::InplaceFunction<void()>;
using Counted = engine::InplaceFunction<int(int)>;

TEST(InplaceFunction, EmptyWhenMadeFromNothing) {
    const std::function<void()> noTarget;
    void (*noPointer)() = nullptr;
    // A null function pointer or an empty std::function must give an empty wrapper, not a full one
    // that fails inside its target.
    const Action cases[] = {Action(), Action(nullptr), Action(noTarget), Action(noPointer)};
    for (const Action& action : cases) {
        EXPECT_FALSE(action);
        EXPECT_THROW(action(), std::bad_function_call);
    }
}

TEST(InplaceFunction, CallsItsTargetWithArgumentsAndResult) {
    int base = 10;
    const Counted add([&base](int n) { return base + n; });
    ASSERT_TRUE(add);
    EXPECT_EQ(add(5), 15);
    // The lambda holds a reference, so the wrapper sees the new base: 20 + 1 = 21.
    base = 20;
    EXPECT_EQ(add(1), 21);
    const std::function<int(int)> wrapped = [](int n) { return n * 3; };
    EXPECT_EQ(Counted(wrapped)(4), 12);
}

TEST(InplaceFunction, CopiesOwnTheirStateAndMovesEmptyTheSource) {
    Counted counter([n = 0](int step) mutable { return n += step; });
    EXPECT_EQ(counter(1), 1);
    Counted copy(counter);
    EXPECT_EQ(copy(10), 11);
    EXPECT_EQ(counter(1), 2);  // the copy's calls did not reach the original's state

    Counted moved(std::move(counter));
    EXPECT_FALSE(counter);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved(1), 3);

    // The copy stands at 11, so assigning it and adding 1 gives 12.
    Counted assigned;
    assigned = copy;
    EXPECT_EQ(assigned(1), 12);
    assigned = nullptr;
    EXPECT_FALSE(assigned);
}

TEST(InplaceFunction, DestroysWhatItCapturedExactlyOnce) {
    auto held = std::make_shared<int>(7);
    {
        Action first([held] { (void)*held; });
        EXPECT_EQ(held.use_count(), 2);
        Action second(first);
        EXPECT_EQ(held.use_count(), 3);
        Action third(std::move(first));
        EXPECT_EQ(held.use_count(), 3);
        // Assignment must first let go of the target second held: three owners (held, second,
        // third) become two.
        second = std::move(third);
        EXPECT_EQ(held.use_count(), 2);
        second = Action();
        EXPECT_EQ(held.use_count(), 1);
        // A moved-from wrapper can take a new target.
        first = [held] { (void)*held; };
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
