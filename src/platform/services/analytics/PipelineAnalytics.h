#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/analytics/EventQueue.h"

namespace engine {

struct PipelineSettings {
    std::string queuePath;           // the SQLite queue, in the data directory
    std::string remoteConfigPath;    // a JSON object of remote configuration values; optional
    std::string collectorUrl;        // where batches are posted; empty: events only wait in the queue
    std::int64_t cap = 100000;       // events kept at most; the oldest beyond it are dropped and counted
    std::int64_t maxQueueBytes = 0;  // the queue file's budget on the device; 0: as the disk allows
    int batchSize = 200;
    double backoffFirst = 1;  // seconds after the first failure; doubled after each one
    double backoffLongest = 60;
    double requestSeconds = 5;  // a post that takes longer has failed
    double configSeconds = 1;   // how often the remote configuration file is looked at
};

// The analytics service of this platform: every event becomes one JSON object (UTC time, session
// id, the install's user id, sequence number) that a writer thread commits to a durable queue, and
// a sender thread posts the queue in gzip'd JSON-lines batches to a collector, deleting a batch
// only after a 2xx answer. Recording only hands the text over: a frame never waits on a disk or a
// network. Remote configuration comes from a JSON file in the data directory, or the collector.
class PipelineAnalytics final : public AnalyticsService, private EngineSystem {
public:
    explicit PipelineAnalytics(PipelineSettings settings);
    ~PipelineAnalytics() override;
    PipelineAnalytics(const PipelineAnalytics&) = delete;
    PipelineAnalytics& operator=(const PipelineAnalytics&) = delete;

    void Initialize() override;
    bool IsInitialized() const override { return m_Initialized; }
    void SetCustomDimension01(const std::string& dimension) override;
    void AddDesignEvent(const std::string& eventId) override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01) override;
    std::string GetRemoteConfigsValueAsString(const std::string& key,
                                              const std::string& fallback = "") const override;

    // One event of `type` with extra JSON members (`fields`: "\"k\":v,..." or empty). Main thread.
    void Record(const char* type, const std::string& fields);
    // Blocks until everything recorded so far is in the queue (tests, shutdown).
    void Flush();
    const std::string& UserId() const { return m_UserId; }
    const std::string& SessionId() const { return m_SessionId; }
    std::int64_t Sent() const { return m_Sent.load(); }

    // The JSON text of a string (quotes and escapes).
    static std::string Quote(std::string_view text);
    static void AppendQuoted(std::string& out, std::string_view text);

private:
    void OnUpdate(float dt) override;
    void WriterLoop();
    void SenderLoop();
    void Report(const std::string& kind, const std::string& line);  // worker threads: one line per kind
    void ApplyRemoteConfig(const std::string& text, const std::string& from);
    void CheckConfigFile();

    PipelineSettings m_Settings;
    World& m_World;
    bool m_Initialized = false;
    std::string m_UserId;
    std::string m_SessionId;
    std::int64_t m_NextSeq = 1;
    std::string m_Line;    // reused for each event's text
    std::string m_Fields;  // reused for each event's own members

    // Recorded, not yet in the queue (writer thread takes them).
    std::mutex m_StageMutex;
    std::condition_variable m_StageWake;
    std::condition_variable m_StageDrained;
    std::vector<EventQueue::Event> m_Stage;
    std::int64_t m_Staged = 0;
    std::int64_t m_Committed = 0;
    std::int64_t m_StageDropped = 0;

    // Lines for the log, from the workers; the main thread writes them.
    std::mutex m_ReportMutex;
    std::vector<std::string> m_Reports;
    std::vector<std::string> m_ReportedKinds;
    std::string m_FetchedConfig;  // the collector's latest configuration, for the main thread

    std::mutex m_SenderMutex;
    std::condition_variable m_SenderWake;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::int64_t> m_Sent{0};
    std::thread m_Writer;
    std::thread m_Sender;

    std::map<std::string, std::string> m_Config;
    std::string m_ConfigText;
    std::filesystem::file_time_type m_ConfigStamp{};
    std::uintmax_t m_ConfigSize = 0;
    // The configuration file's path, converted once: the periodic look at it then takes no heap.
    std::filesystem::path m_ConfigFile;
    float m_ConfigTimer = 0;
};

}  // namespace engine
