#include "platform/services/analytics/EventQueue.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace engine {
namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, body TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

bool IsDamage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}
}  // namespace

EventQueue::~EventQueue() {
    Close();
}

void EventQueue::Close() {
    if (m_Insert != nullptr) sqlite3_finalize(m_Insert);
    m_Insert = nullptr;
    if (m_Db != nullptr) sqlite3_close(m_Db);
    m_Db = nullptr;
}

bool EventQueue::Fail(int code) {
    m_Error = m_Db != nullptr ? sqlite3_errmsg(m_Db) : sqlite3_errstr(code);
    const int primary = code & 0xFF;
    m_Problem = IsDamage(primary)        ? Problem::Damaged
                : primary == SQLITE_FULL ? Problem::Full
                                         : Problem::Unwritable;
    return false;
}

// Ends a failed transaction (SQLite may have ended it already) and keeps the first failure's words.
void EventQueue::Rollback() {
    if (sqlite3_get_autocommit(m_Db) == 0) sqlite3_exec(m_Db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool EventQueue::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_Db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return rc == SQLITE_OK || Fail(rc);
}

bool EventQueue::OpenFile(const std::string& path) {
    Close();
    const int rc = sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc);
        Close();
        return false;
    }
    // Another connection (the sender's) may hold the lock for a moment.
    sqlite3_busy_timeout(m_Db, 2000);
    // WAL with full syncs: a committed append survives a crash and a power cut.
    if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;") || !Exec(kSchema) ||
        !Exec("PRAGMA quick_check;")) {
        Close();
        return false;
    }
    if (m_MaxBytes > 0) {
        // Pages of SQLite's default 4 KiB.
        const std::string limit =
            "PRAGMA max_page_count=" + std::to_string(std::max<std::int64_t>(8, m_MaxBytes / 4096)) + ";";
        if (!Exec(limit.c_str())) {
            Close();
            return false;
        }
    }
    if (sqlite3_prepare_v2(m_Db, "INSERT OR REPLACE INTO events(seq, body) VALUES(?, ?)", -1, &m_Insert,
                           nullptr) != SQLITE_OK) {
        Fail(sqlite3_errcode(m_Db));
        Close();
        return false;
    }
    return true;
}

bool EventQueue::Open(const std::string& path, std::int64_t cap, std::int64_t maxBytes) {
    m_Cap = cap > 0 ? cap : 1;
    m_MaxBytes = maxBytes > 0 ? maxBytes : 0;
    m_WasDamaged = false;
    if (OpenFile(path)) return true;
    if (m_Problem != Problem::Damaged) return false;
    // Whatever the damaged file holds stays beside it for a person to look at.
    m_WasDamaged = true;
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    return OpenFile(path);
}

bool EventQueue::Append(const std::vector<Event>& events) {
    if (m_Db == nullptr || events.empty()) return m_Db != nullptr;
    if (!Exec("BEGIN IMMEDIATE;")) return false;
    for (const Event& e : events) {
        sqlite3_reset(m_Insert);
        sqlite3_bind_int64(m_Insert, 1, e.seq);
        sqlite3_bind_text(m_Insert, 2, e.body.data(), static_cast<int>(e.body.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(m_Insert);
        if (rc != SQLITE_DONE) {
            Fail(rc);
            sqlite3_reset(m_Insert);
            Rollback();
            return false;
        }
    }
    sqlite3_reset(m_Insert);
    // The cap: the oldest go first, and are counted.
    sqlite3_stmt* count = nullptr;
    std::int64_t n = 0;
    if (sqlite3_prepare_v2(m_Db, "SELECT COUNT(*) FROM events", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    if (n > m_Cap) {
        const std::string trim =
            "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT " +
            std::to_string(n - m_Cap) + ");";
        if (!Exec(trim.c_str())) {
            Rollback();
            return false;
        }
        AddMetaNumber("dropped", n - m_Cap);
    }
    std::int64_t last = 0;
    for (const Event& e : events) last = std::max(last, e.seq);
    if (last > LastSeq()) SetMeta("last_seq", std::to_string(last));
    if (!Exec("COMMIT;")) {
        Rollback();
        return false;
    }
    m_Problem = Problem::None;
    return true;
}

std::vector<EventQueue::Event> EventQueue::Oldest(int limit) {
    std::vector<Event> out;
    if (m_Db == nullptr) return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "SELECT seq, body FROM events ORDER BY seq LIMIT ?", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return out;
    sqlite3_bind_int(stmt, 1, limit);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        out.push_back({sqlite3_column_int64(stmt, 0), text != nullptr ? text : ""});
    }
    sqlite3_finalize(stmt);
    return out;
}

void EventQueue::ForEach(const std::function<void(const Event&)>& visit) {
    std::int64_t after = -1;
    for (;;) {
        if (m_Db == nullptr) return;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_Db, "SELECT seq, body FROM events WHERE seq > ? ORDER BY seq LIMIT 500", -1,
                               &stmt, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_int64(stmt, 1, after);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            Event e{sqlite3_column_int64(stmt, 0), text != nullptr ? text : ""};
            after = e.seq;
            ++rows;
            visit(e);
        }
        sqlite3_finalize(stmt);
        if (rows == 0) return;
    }
}

bool EventQueue::DeleteThrough(std::int64_t seq) {
    if (m_Db == nullptr) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "DELETE FROM events WHERE seq <= ?", -1, &stmt, nullptr) != SQLITE_OK)
        return Fail(sqlite3_errcode(m_Db));
    sqlite3_bind_int64(stmt, 1, seq);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE || Fail(rc);
}

std::int64_t EventQueue::Count() {
    if (m_Db == nullptr) return 0;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t n = 0;
    if (sqlite3_prepare_v2(m_Db, "SELECT COUNT(*) FROM events", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

std::string EventQueue::Meta(const std::string& key) {
    if (m_Db == nullptr) return "";
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(m_Db, "SELECT value FROM meta WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (text != nullptr) value = text;
        }
    }
    sqlite3_finalize(stmt);
    return value;
}

void EventQueue::SetMeta(const std::string& key, const std::string& value) {
    if (m_Db == nullptr) return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
}

void EventQueue::AddMetaNumber(const char* key, std::int64_t delta) {
    const std::string now = Meta(key);
    const std::int64_t value = now.empty() ? 0 : std::stoll(now);
    SetMeta(key, std::to_string(value + delta));
}

std::int64_t EventQueue::Dropped() {
    const std::string v = Meta("dropped");
    return v.empty() ? 0 : std::stoll(v);
}

std::int64_t EventQueue::LastSeq() {
    const std::string v = Meta("last_seq");
    return v.empty() ? 0 : std::stoll(v);
}

}  // namespace engine
