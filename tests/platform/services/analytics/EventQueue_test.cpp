#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/analytics/EventQueue.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using engine::EventQueue;

std::vector<EventQueue::Event> Events(std::int64_t from, std::int64_t to) {
    std::vector<EventQueue::Event> out;
    for (std::int64_t s = from; s <= to; ++s) out.push_back({s, "{\"seq\":" + std::to_string(s) + "}"});
    return out;
}

std::vector<std::int64_t> Seqs(EventQueue& q) {
    std::vector<std::int64_t> out;
    q.ForEach([&](const EventQueue::Event& e) { out.push_back(e.seq); });
    return out;
}

TEST(EventQueue, KeepsEventsAcrossReopeningInOrderUntilDeleted) {
    const fs::path dir = gametest::FreshDir("queue-reopen");
    const std::string path = (dir / "analytics.db").string();
    {
        EventQueue q;
        ASSERT_TRUE(q.Open(path));
        ASSERT_TRUE(q.Append(Events(1, 5)));
        q.SetMeta("user_id", "abc");
    }
    EventQueue q;
    ASSERT_TRUE(q.Open(path));
    EXPECT_EQ(Seqs(q), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(q.Meta("user_id"), "abc");
    const auto oldest = q.Oldest(2);
    ASSERT_EQ(oldest.size(), 2u);
    EXPECT_EQ(oldest[1].body, "{\"seq\":2}");
    ASSERT_TRUE(q.DeleteThrough(oldest.back().seq));
    EXPECT_EQ(Seqs(q), (std::vector<std::int64_t>{3, 4, 5}));
    // The sequence goes on from the highest ever stored, even once everything is sent.
    ASSERT_TRUE(q.DeleteThrough(5));
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.LastSeq(), 5);
    fs::remove_all(dir);
}

TEST(EventQueue, TheCapDropsTheOldestAndCountsThem) {
    const fs::path dir = gametest::FreshDir("queue-cap");
    EventQueue q;
    ASSERT_TRUE(q.Open((dir / "analytics.db").string(), 10));
    ASSERT_TRUE(q.Append(Events(1, 8)));
    ASSERT_TRUE(q.Append(Events(9, 14)));
    EXPECT_EQ(q.Count(), 10);
    EXPECT_EQ(q.Dropped(), 4);
    EXPECT_EQ(Seqs(q).front(), 5);
    EXPECT_EQ(Seqs(q).back(), 14);
    fs::remove_all(dir);
}

TEST(EventQueue, ADamagedFileIsMovedAsideAndAFreshQueueBegins) {
    const fs::path dir = gametest::FreshDir("queue-damaged");
    const fs::path path = dir / "analytics.db";
    {
        std::ofstream out(path, std::ios::binary);
        out << "this is not a database, it is a damaged queue file with garbage in it................"
            << std::string(4096, 'x');
    }
    EventQueue q;
    ASSERT_TRUE(q.Open(path.string()));
    EXPECT_TRUE(q.WasDamaged());
    EXPECT_TRUE(fs::exists(dir / "analytics.db.damaged"));
    ASSERT_TRUE(q.Append(Events(1, 2)));
    EXPECT_EQ(q.Count(), 2);
    fs::remove_all(dir);
}

TEST(EventQueue, AFolderThatCannotHoldAFileFailsCleanly) {
    EventQueue q;
    EXPECT_FALSE(q.Open("/proc/crowdbus-no-such-place/analytics.db"));
    EXPECT_FALSE(q.IsOpen());
    EXPECT_FALSE(q.Append(Events(1, 1)));
    EXPECT_FALSE(q.LastError().empty());
}

}  // namespace
