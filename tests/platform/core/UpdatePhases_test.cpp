#include "platform/core/UpdatePhases.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::PassMode;
using engine::PhaseList;
using engine::UpdatePhases;

const char* ModeName(PassMode mode) {
    static const char* const kNames[] = {"Live", "Growing", "Shifting"};
    return kNames[static_cast<int>(mode)];
}

std::string Pass(PhaseList<char>& list, const std::function<void(char)>& during = {}) {
    std::string trace;
    list.Run([&](char& entry, PhaseList<char>::Token) {
        const char self = entry;  // the reference is not good past a call that adds
        trace += self;
        if (during) during(self);
    });
    return trace;
}

bool RemoveEntry(PhaseList<char>& list, char name) {
    return list.RemoveFirst([name](char e) { return e == name; });
}

// What the entry `actor` does to the list during its call in the first pass, and who is called in
// that pass and the next. The list starts as A, B, C.
enum class Op { Remove, Add, RemoveThenAdd };
struct DuringPass {
    PassMode mode;
    const char* what;
    char actor;
    Op op;
    char subject;
    const char* firstPass;
    const char* secondPass;
};

const DuringPass kDuringPass[] = {
    {PassMode::Live, "removes itself", 'A', Op::Remove, 'A', "ABC", "BC"},
    {PassMode::Live, "removes one already called", 'B', Op::Remove, 'A', "ABC", "BC"},
    {PassMode::Live, "removes one still to come", 'A', Op::Remove, 'C', "AB", "AB"},
    {PassMode::Live, "adds one: it waits", 'A', Op::Add, 'D', "ABC", "ABCD"},
    {PassMode::Live, "moves one still to come to the end", 'A', Op::RemoveThenAdd, 'B', "AC", "ACB"},
    {PassMode::Live, "moves itself to the end", 'A', Op::RemoveThenAdd, 'A', "ABC", "BCA"},

    {PassMode::Growing, "removes itself", 'A', Op::Remove, 'A', "ABC", "BC"},
    {PassMode::Growing, "removes one already called", 'B', Op::Remove, 'A', "ABC", "BC"},
    {PassMode::Growing, "removes one still to come", 'A', Op::Remove, 'C', "AB", "AB"},
    {PassMode::Growing, "adds one: called in this pass", 'A', Op::Add, 'D', "ABCD", "ABCD"},
    {PassMode::Growing, "moves one still to come to the end", 'A', Op::RemoveThenAdd, 'B', "ACB", "ACB"},
    {PassMode::Growing, "moves itself to the end", 'A', Op::RemoveThenAdd, 'A', "ABCA", "BCA"},

    {PassMode::Shifting, "removes itself: the next waits a pass", 'A', Op::Remove, 'A', "AC", "BC"},
    {PassMode::Shifting, "removes one before it: the next waits a pass", 'B', Op::Remove, 'A', "AB", "BC"},
    {PassMode::Shifting, "the last removes the first", 'C', Op::Remove, 'A', "ABC", "BC"},
    {PassMode::Shifting, "removes one still to come", 'A', Op::Remove, 'C', "AB", "AB"},
    {PassMode::Shifting, "adds one: called in this pass", 'A', Op::Add, 'D', "ABCD", "ABCD"},
    {PassMode::Shifting, "moves one still to come to the end", 'A', Op::RemoveThenAdd, 'B', "ACB", "ACB"},
    {PassMode::Shifting, "moves itself to the end: the next waits", 'A', Op::RemoveThenAdd, 'A', "ACA",
     "BCA"},
};

TEST(PhaseList, ChangesDuringAPassFollowTheMode) {
    for (const DuringPass& c : kDuringPass) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + ": " + c.actor + " " + c.what);
        PhaseList<char> list(c.mode);
        for (char e : {'A', 'B', 'C'}) list.Add(e);
        bool done = false;
        const std::string first = Pass(list, [&](char self) {
            if (self != c.actor || done) return;
            done = true;
            if (c.op != Op::Add) {
                EXPECT_TRUE(RemoveEntry(list, c.subject));
            }
            if (c.op != Op::Remove) list.Add(c.subject);
        });
        EXPECT_EQ(first, c.firstPass);
        EXPECT_EQ(Pass(list), c.secondPass);
        EXPECT_EQ(list.size(), std::string(c.secondPass).size());
    }
}

// A list walked by index that closes up over removals, the behaviour Shifting stands in for.
struct ClosingList {
    std::vector<int> entries;
    std::vector<bool> gone;  // by entry: removed by the pass that meets it

    void Run(const std::function<void(int)>& call) {
        for (std::size_t i = 0; i < entries.size();) {
            if (gone[static_cast<std::size_t>(entries[i])]) {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            call(entries[i]);
            ++i;
        }
    }
    void Remove(int e) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == e) {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
};

// Random scripts of removals, additions, entries going away and passes run from inside a call:
// both lists must call the same entries in the same order.
TEST(PhaseList, ShiftingCallsWhatAListClosingUpByIndexCalls) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<std::string> traces;
        for (int model = 0; model < 2; ++model) {
            std::mt19937 random(seed);
            auto roll = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
            ClosingList closing;
            PhaseList<int> list(PassMode::Shifting);
            std::vector<bool> gone;
            int next = 0;
            auto add = [&] {
                gone.push_back(false);
                closing.gone.push_back(false);
                if (model == 0) {
                    closing.entries.push_back(next);
                } else {
                    list.Add(next);
                }
                ++next;
            };
            for (int i = 0; i < 8; ++i) add();
            std::string trace;
            int depth = 0;
            std::function<void(int)> call;
            auto pass = [&] {
                ++depth;
                if (model == 0) {
                    closing.Run(call);
                } else {
                    list.Run([&](const int& e) { return gone[static_cast<std::size_t>(e)]; },
                             [&](int& e, PhaseList<int>::Token) { call(e); });
                }
                --depth;
            };
            call = [&](int self) {
                trace += std::to_string(self) + (depth > 1 ? "'" : "") + " ";
                if (trace.size() > 4000) return;  // keeps a runaway script short
                switch (roll(8)) {
                    case 0:
                    case 1: {
                        const int victim = roll(next);
                        if (model == 0) {
                            closing.Remove(victim);
                        } else {
                            list.RemoveFirst([victim](int e) { return e == victim; });
                        }
                        break;
                    }
                    case 2:
                        add();
                        break;
                    case 3: {
                        const int victim = roll(next);
                        gone[static_cast<std::size_t>(victim)] = true;
                        closing.gone[static_cast<std::size_t>(victim)] = true;
                        break;
                    }
                    case 4:
                        if (depth < 3) pass();
                        break;
                    default:
                        break;
                }
            };
            for (int round = 0; round < 4; ++round) {
                pass();
                trace += "| ";
            }
            traces.push_back(trace);
        }
        EXPECT_EQ(traces[0], traces[1]);
    }
}

TEST(PhaseList, BackIndexFollowsTheEntryThroughCompaction) {
    PhaseList<int> list;
    std::uint32_t index[4] = {};
    for (int i = 0; i < 4; ++i) list.Add(i * 10, &index[i]);
    EXPECT_EQ(index[2], 2u);
    ASSERT_TRUE(list.Remove(index[1], 10));
    EXPECT_FALSE(list.Remove(index[1], 10)) << "removed already";
    EXPECT_EQ(index[2], 2u) << "holes stay until compaction";
    list.Compact();
    EXPECT_EQ(index[0], 0u);
    EXPECT_EQ(index[2], 1u);
    EXPECT_EQ(index[3], 2u);
    EXPECT_FALSE(list.Remove(1, 10)) << "a stale token whose slot now holds another entry";
    EXPECT_TRUE(list.Remove(index[3], 30));
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{0, 20}));
}

// Lists of pointers mark holes with null, the frame loop's way: null itself is never an entry.
TEST(PhaseList, APointerListRefusesNullAndWalksPastItsHoles) {
    int values[3] = {1, 2, 3};
    PhaseList<int*> list(PassMode::Live);
    std::uint32_t index[3] = {};
    EXPECT_EQ(list.Add(nullptr), PhaseList<int*>::kNoToken);
    for (int i = 0; i < 3; ++i) list.Add(&values[i], &index[i]);
    EXPECT_EQ(list.size(), 3u);
    std::vector<int> called;
    list.Run([&](int* e, PhaseList<int*>::Token token) {
        called.push_back(*e);
        if (*e == 1) {
            EXPECT_TRUE(list.Remove(index[1], &values[1]));
        }
        if (*e == 3) {
            EXPECT_FALSE(list.Remove(token, &values[0])) << "the token holds another entry";
        }
    });
    EXPECT_EQ(called, (std::vector<int>{1, 3}));
    EXPECT_EQ(index[2], 1u);
    EXPECT_EQ(std::vector<int*>(list.begin(), list.end()), (std::vector<int*>{&values[0], &values[2]}));
}

// An entry type that can be vacant marks its own holes, as the dispatcher's registrations do.
struct Named {
    const char* name = nullptr;
    bool Vacant() const { return name == nullptr; }
    void Vacate() { name = nullptr; }
};

TEST(PhaseList, AnEntryThatCanBeVacantMarksItsOwnHoles) {
    PhaseList<Named> list(PassMode::Shifting);
    EXPECT_EQ(list.Add(Named{}), PhaseList<Named>::kNoToken);
    for (const char* name : {"A", "B", "C"}) list.Add(Named{name});
    std::string called;
    list.Run([&](Named& e, PhaseList<Named>::Token) {
        called += e.name;
        if (called == "A") list.RemoveFirst([](const Named& n) { return *n.name == 'A'; });
    });
    EXPECT_EQ(called, "AC");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list.begin()->name, "B");
}

TEST(PhaseList, HolesCloseOnlyAfterTheOutermostPass) {
    PhaseList<int> list(PassMode::Growing);
    std::uint32_t index[3] = {};
    for (int i = 0; i < 3; ++i) list.Add(i, &index[i]);
    std::vector<std::uint32_t> seenDuring;
    list.Run([&](int& e, PhaseList<int>::Token token) {
        if (e != 0) return;
        list.Remove(token, 0);
        list.Run([&](int&, PhaseList<int>::Token) {});
        seenDuring.push_back(index[2]);  // an inner pass ending must not move entries
        EXPECT_TRUE(list.Running());
    });
    EXPECT_EQ(seenDuring, (std::vector<std::uint32_t>{2}));
    EXPECT_FALSE(list.Running());
    EXPECT_EQ(index[2], 1u);
    EXPECT_EQ(list.size(), 2u);
}

TEST(PhaseList, AThrowingCallLeavesTheListWhole) {
    PhaseList<int> list(PassMode::Shifting);
    for (int i = 0; i < 3; ++i) list.Add(i);
    EXPECT_THROW(list.Run([&](int& e, PhaseList<int>::Token) {
        if (e != 1) return;
        list.RemoveFirst([](int v) { return v == 0; });
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_FALSE(list.Running());
    std::vector<int> called;
    list.Run([&](int& e, PhaseList<int>::Token) { called.push_back(e); });
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
}

TEST(PhaseList, ClearInsideAPassStopsIt) {
    PhaseList<int> list(PassMode::Growing);
    for (int i = 0; i < 3; ++i) list.Add(i);
    std::vector<int> called;
    list.Run([&](int& e, PhaseList<int>::Token) {
        called.push_back(e);
        list.Clear();
    });
    EXPECT_EQ(called, (std::vector<int>{0}));
    EXPECT_TRUE(list.empty());
    list.Add(7);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{7}));
}

TEST(UpdatePhases, EachPhaseKeepsItsOwnEntries) {
    UpdatePhases<int, 3> phases(PassMode::Live);
    phases[0].Add(1);
    phases[2].Add(3);
    phases[2].Add(4);
    EXPECT_EQ(phases[0].size(), 1u);
    EXPECT_TRUE(phases[1].empty());
    EXPECT_EQ(phases[2].size(), 2u);
    phases[2].RemoveAll([](int v) { return v > 0; });
    phases.Compact();
    EXPECT_TRUE(phases[2].empty());
    phases.Clear();
    EXPECT_TRUE(phases[0].empty());
}

}  // namespace
