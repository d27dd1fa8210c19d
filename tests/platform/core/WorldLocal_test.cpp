#include "platform/core/WorldLocal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/World.h"

namespace {

struct Shared {
    static inline engine::WorldLocal<int, struct CountTag> count{7};
    static inline engine::WorldLocal<int, struct OtherCountTag> other{0};
    static inline engine::WorldLocal<std::vector<std::string>, struct NamesTag> names;
};

TEST(WorldLocal, EachWorldStartsFromTheInitialValue) {
    {
        engine::World world;
        EXPECT_EQ(Shared::count, 7);
        Shared::count = 12;
        Shared::count++;
        Shared::names->push_back("first world");
        EXPECT_EQ(Shared::count.Get(), 13);
    }
    engine::World next;
    EXPECT_EQ(Shared::count, 7);
    EXPECT_TRUE(Shared::names->empty());
}

TEST(WorldLocal, ValuesOfOneTypeWithDifferentTagsAreApart) {
    engine::World world;
    Shared::other += 5;
    EXPECT_EQ(Shared::other, 5);
    EXPECT_EQ(Shared::count, 7);
}

TEST(WorldLocal, ReadingWithoutAWorldThrows) {
    EXPECT_THROW(static_cast<void>(Shared::count.Get()), engine::InvalidOperation);
}

}  // namespace
