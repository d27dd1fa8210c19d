#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The durable queue of analytics events: one SQLite file in write-ahead-log mode, each event a
// row keyed by its sequence number. An append is committed before it returns, so a crash loses
// nothing appended; the queue keeps at most `cap` events, dropping the oldest and counting them.
// One connection per thread: the recorder and the sender each open their own.
class EventQueue {
public:
    struct Event {
        std::int64_t seq = 0;
        std::string body;
    };
    enum class Problem { None, Damaged, Full, Unwritable };

    EventQueue() = default;
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Opens (or makes) the queue. A file that is not a database, or damaged, is moved aside to
    // "<path>.damaged" and a fresh queue begins; false only when no queue can be made at all.
    // `maxBytes` > 0 bounds the file (a device's budget for the queue): past it, appends fail as
    // on a full disk.
    bool Open(const std::string& path, std::int64_t cap = 100000, std::int64_t maxBytes = 0);
    bool IsOpen() const { return m_Db != nullptr; }
    void Close();

    // Appends events in one transaction; false (and nothing appended) when the disk refuses.
    bool Append(const std::vector<Event>& events);
    // The oldest events, up to `limit`, in sequence order.
    std::vector<Event> Oldest(int limit);
    void ForEach(const std::function<void(const Event&)>& visit);
    // Deletes every event with a sequence number up to and including `seq` (a sent batch).
    bool DeleteThrough(std::int64_t seq);

    std::int64_t Count();
    std::int64_t Dropped();
    // The highest sequence number ever stored here (sent events included).
    std::int64_t LastSeq();
    // A value kept beside the events (the install's user id).
    std::string Meta(const std::string& key);
    void SetMeta(const std::string& key, const std::string& value);

    // What the last failed call ran into, and SQLite's words for it.
    Problem LastProblem() const { return m_Problem; }
    const std::string& LastError() const { return m_Error; }
    bool WasDamaged() const { return m_WasDamaged; }

private:
    bool OpenFile(const std::string& path);
    bool Exec(const char* sql);
    void Rollback();
    bool Fail(int code);
    void AddMetaNumber(const char* key, std::int64_t delta);

    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Insert = nullptr;
    std::int64_t m_Cap = 100000;
    std::int64_t m_MaxBytes = 0;
    Problem m_Problem = Problem::None;
    std::string m_Error;
    bool m_WasDamaged = false;
};

}  // namespace engine
