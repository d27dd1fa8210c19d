#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/RoutineHost.h"

namespace engine {
namespace {

static_assert(!std::is_copy_constructible_v<Routine> && !std::is_copy_assignable_v<Routine>);
static_assert(std::is_nothrow_move_constructible_v<Routine> && std::is_nothrow_move_assignable_v<Routine>);

// The frame keeps its own copy of the parameter, so the use count shows whether the frame is alive.
Routine HoldsToken(std::shared_ptr<int> token, bool& ran) {
    ran = true;
    ++*token;
    co_await NextFrame{};
}

TEST(Routine, IsLazyAndFreesItsFrameWhenDroppedUnstarted) {
    const auto token = std::make_shared<int>(0);
    bool ran = false;
    {
        const Routine routine = HoldsToken(token, ran);
        EXPECT_TRUE(routine);
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Routine, MovingHandsOverTheFrame) {
    const auto token = std::make_shared<int>(0);
    bool ran = false;
    Routine first = HoldsToken(token, ran);
    Routine second = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from Routine is defined to be empty
    EXPECT_TRUE(second);

    // Assigning over a held frame frees the old one.
    Routine third = HoldsToken(token, ran);
    EXPECT_EQ(token.use_count(), 3);
    second = std::move(third);
    EXPECT_EQ(token.use_count(), 2);

    RoutineHost host;
    const RoutineHandle handle = host.Start(std::move(second));
    EXPECT_TRUE(ran);
    EXPECT_EQ(*token, 1);
    host.Stop(handle);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Routine, FrameOfAFinishedRoutineIsFreed) {
    const auto token = std::make_shared<int>(0);
    bool ran = false;
    RoutineHost host;
    const RoutineHandle handle = host.Start(HoldsToken(token, ran));
    EXPECT_EQ(token.use_count(), 2);
    host.Step();
    EXPECT_FALSE(host.IsRunning(handle));
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace engine
