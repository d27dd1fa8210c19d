/*
 * Tests the slot table that hands out a slot number plus a generation and lets old handles read
 * empty once their entry is gone. The first half is table-driven: each Case is a small script of
 * operations on entries named by a letter, which one parameterised test replays before checking
 * every handle. The tests after it look at what a script cannot show: exact generation steps,
 * growth by whole blocks, values that stay in place, and slots that are reused without being
 * rebuilt.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/SlotMap.h"

namespace {

using engine::SlotHandle;
using engine::SlotMap;

// Erase takes a handle and may refuse it. Retire makes the entry's handles read empty but keeps
// the slot out of use, and Free hands the slot on for reuse, retiring it first if it is still
// live.
enum class Op { Insert, Erase, Retire, Free };

// The letter serves both as the key for the handle and as the value stored, so a live handle can
// be checked against its own name. The accepted flag is read for Erase only.
struct Step {
    Op op;
    char name;
    bool accepted = true;  // what Erase must answer
};

// The slotCount field counts slots ever handed out, whether or not they are live now. Every entry
// still live must appear in the live string, since its length is compared with the table's own
// count.
struct Case {
    const char* title;
    std::vector<Step> steps;
    std::string live;                             // handles that still read their own value
    std::string stale;                            // handles that read empty
    std::vector<std::pair<char, char>> sameSlot;  // earlier, later: the later one reuses the slot
    std::size_t slotCount;
};

Step Insert(char name) {
    return {Op::Insert, name};
}
Step Erase(char name, bool accepted = true) {
    return {Op::Erase, name, accepted};
}
Step Retire(char name) {
    return {Op::Retire, name};
}
Step Free(char name) {
    return {Op::Free, name};
}

// Worked through for the newest-first case: a, b and c take three slots, then a and c are erased
// in that order. Next d gets c's slot, e gets a's, and f finds none free and opens a fourth, so
// slotCount is 4 with b, d, e and f live.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"inserts take distinct slots", {Insert('a'), Insert('b'), Insert('c')}, "abc", "", {}, 3},
        {"an erased handle reads empty", {Insert('a'), Erase('a')}, "", "a", {}, 1},
        {"a freed slot is reused", {Insert('a'), Erase('a'), Insert('b')}, "b", "a", {{'a', 'b'}}, 1},
        {"the newest freed slot is reused first",
         {Insert('a'), Insert('b'), Insert('c'), Erase('a'), Erase('c'), Insert('d'), Insert('e'),
          Insert('f')},
         "bdef",
         "ac",
         {{'c', 'd'}, {'a', 'e'}},
         4},
        {"a stale handle cannot erase the slot's new entry",
         {Insert('a'), Erase('a'), Insert('b'), Erase('a', false)},
         "b",
         "a",
         {{'a', 'b'}},
         1},
        {"erasing twice is refused",
         {Insert('a'), Insert('b'), Erase('a'), Erase('a', false)},
         "b",
         "a",
         {},
         2},
        {"a retired slot reads empty but stays taken",
         {Insert('a'), Retire('a'), Insert('b')},
         "b",
         "a",
         {},
         2},
        {"a retired slot is reused once freed",
         {Insert('a'), Insert('b'), Retire('a'), Free('a'), Insert('c')},
         "bc",
         "a",
         {{'a', 'c'}},
         2},
        {"freeing a live slot retires it", {Insert('a'), Free('a'), Insert('b')}, "b", "a", {{'a', 'b'}}, 1},
        {"an erased handle stays empty through many reuses",
         {Insert('a'), Erase('a'), Insert('b'), Erase('b'), Insert('c'), Erase('c'), Insert('d')},
         "d",
         "abc",
         {{'a', 'b'}, {'b', 'c'}, {'c', 'd'}},
         1},
    };
    return cases;
}

class SlotMapCases : public ::testing::TestWithParam<Case> {};

TEST_P(SlotMapCases, HandlesReadAsTheScriptLeavesThem) {
    const Case& c = GetParam();
    // The second template argument is the block size: room is added four slots at a time.
    SlotMap<char, 4> map;
    std::map<char, SlotHandle> handles;
    for (const Step& step : c.steps) {
        switch (step.op) {
            case Op::Insert:
                handles[step.name] = map.Insert(step.name);
                ASSERT_TRUE(handles[step.name]) << "a live handle is never the empty one";
                break;
            case Op::Erase:
                EXPECT_EQ(map.Erase(handles.at(step.name)), step.accepted) << "erase " << step.name;
                break;
            case Op::Retire:
                // Retire and Free get a bare slot number, so unlike Erase they have no generation
                // to tell an old handle from the slot's present user. A script must name the entry
                // that holds the slot.
                map.Retire(handles.at(step.name).slot);
                break;
            case Op::Free:
                map.Free(handles.at(step.name).slot);
                break;
        }
    }
    for (const char name : c.live) {
        const char* value = map.Get(handles.at(name));
        ASSERT_NE(value, nullptr) << name << " should be live";
        EXPECT_EQ(*value, name);
        EXPECT_TRUE(map.IsLive(handles.at(name).slot));
        // The table can rebuild the current handle from the slot alone, and it must equal the one
        // given out by Insert.
        EXPECT_EQ(map.HandleOf(handles.at(name).slot), handles.at(name));
    }
    for (const char name : c.stale) {
        EXPECT_EQ(map.Get(handles.at(name)), nullptr) << name << " should read empty";
        EXPECT_FALSE(map.Contains(handles.at(name)));
    }
    for (const auto& [earlier, later] : c.sameSlot) {
        EXPECT_EQ(handles.at(earlier).slot, handles.at(later).slot) << earlier << " and " << later;
        // The same slot with a different generation is what keeps the earlier handle from reading
        // the later entry.
        EXPECT_NE(handles.at(earlier).generation, handles.at(later).generation)
            << earlier << " and " << later;
    }
    EXPECT_EQ(map.SlotCount(), c.slotCount);
    EXPECT_EQ(map.LiveCount(), c.live.size());
}

// GoogleTest accepts only letters, digits and underscores here, so "a freed slot is reused"
// becomes a_freed_slot_is_reused. Titles must still differ after that, as test names have to be
// unique.
INSTANTIATE_TEST_SUITE_P(Script, SlotMapCases, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.title))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(SlotMap, HandlesThatNameNoEntryReadEmpty) {
    SlotMap<int, 4> map;
    EXPECT_EQ(map.Get(SlotHandle{}), nullptr);
    const SlotHandle first = map.Insert(7);
    EXPECT_FALSE(SlotHandle{});
    EXPECT_EQ(map.Get(SlotHandle{first.slot, 0}), nullptr) << "generation 0 is the empty handle";
    EXPECT_EQ(map.Get(SlotHandle{first.slot, first.generation + 1}), nullptr) << "a future generation";
    EXPECT_EQ(map.Get(SlotHandle{first.slot + 1, first.generation}), nullptr) << "a slot never handed out";
    EXPECT_EQ(map.Get(SlotHandle{1000, 1}), nullptr) << "past the room made";
    EXPECT_FALSE(map.Erase(SlotHandle{1000, 1}));
    EXPECT_FALSE(map.IsLive(1000));
    // The failed lookups and the refused erase must have left the one real entry alone.
    ASSERT_NE(map.Get(first), nullptr);
    EXPECT_EQ(*map.Get(first), 7);
}

TEST(SlotMap, EachReuseMovesTheGenerationOnce) {
    SlotMap<int, 4> map;
    const SlotHandle first = map.Insert(1);
    // With the first generation as g, this Retire moves the slot to g+1, while the second Retire
    // and the Free change nothing, so the next insert gets g+1. Freeing that entry while live
    // moves the slot to g+2.
    map.Retire(first.slot);
    map.Retire(first.slot);
    map.Free(first.slot);
    const SlotHandle second = map.Insert(2);
    ASSERT_EQ(second.slot, first.slot);
    EXPECT_EQ(second.generation, first.generation + 1);
    map.Free(second.slot);
    EXPECT_EQ(map.Insert(3).generation, first.generation + 2) << "freeing a live slot moves it once";
}

TEST(SlotMap, ValuesStayInPlaceWhileTheTableGrows) {
    SlotMap<std::string, 4> map;
    const SlotHandle first = map.Insert(std::string("first"));
    const std::string* where = map.Get(first);
    // With the first entry that makes 101 values, which need 26 blocks of four, hence the capacity
    // of 104. Existing blocks must not move, or the pointer taken above would dangle.
    for (int i = 0; i < 100; ++i) map.Insert(std::to_string(i));
    EXPECT_EQ(map.Get(first), where);
    EXPECT_EQ(*where, "first");
    EXPECT_EQ(map.Capacity(), 104u) << "grown a whole block at a time";
}

TEST(SlotMap, ChurnBelowThePeakNeverGrowsTheTable) {
    SlotMap<int, 8> map(8);
    std::vector<SlotHandle> alive;
    for (int i = 0; i < 8; ++i) alive.push_back(map.Insert(i));
    const std::size_t capacity = map.Capacity();
    for (int round = 0; round < 10000; ++round) {
        // 7 and 8 share no factor, so the victims run 0, 7, 6, 5 and so on, and each of the eight
        // entries is replaced once every eight rounds.
        const std::size_t victim = static_cast<std::size_t>(round * 7) % alive.size();
        ASSERT_TRUE(map.Erase(alive[victim]));
        // The new handle has to take the old one's place: the erased one is stale, and a later
        // round would fail to erase it.
        alive[victim] = map.Insert(round);
    }
    EXPECT_EQ(map.Capacity(), capacity);
    EXPECT_EQ(map.SlotCount(), 8u);
    EXPECT_EQ(map.LiveCount(), 8u);
    for (const SlotHandle handle : alive) EXPECT_NE(map.Get(handle), nullptr);
}

TEST(SlotMap, ReserveMakesRoomUpFront) {
    SlotMap<int, 16> map(20);
    // A request for 20 is rounded up to two blocks of 16. Room is not the same as use, so the slot
    // count is still 0.
    EXPECT_EQ(map.Capacity(), 32u);
    EXPECT_EQ(map.SlotCount(), 0u);
    for (int i = 0; i < 32; ++i) map.Insert(i);
    EXPECT_EQ(map.Capacity(), 32u);
    // The 33rd value is the first that does not fit, and it adds exactly one block: 32 + 16 = 48.
    map.Insert(32);
    EXPECT_EQ(map.Capacity(), 48u);
}

// Users keep buffers inside their values across reuse, so a reused slot must not be rebuilt.
TEST(SlotMap, AFreedSlotKeepsWhatItsLastUserLeftInIt) {
    SlotMap<std::vector<int>, 4> map;
    const SlotHandle first = map.Insert();
    map.Get(first)->reserve(64);
    const int* buffer = map.Get(first)->data();
    map.Free(first.slot);
    // Insert is called without a value here, so nothing is assigned over the old vector. The equal
    // capacity and buffer address below show that it was neither destroyed nor replaced.
    const SlotHandle second = map.Insert();
    ASSERT_EQ(second.slot, first.slot);
    EXPECT_EQ(map.Get(second)->capacity(), 64u);
    EXPECT_EQ(map.Get(second)->data(), buffer);
}

}  // namespace
