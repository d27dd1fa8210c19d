#include "platform/services/analytics/PipelineAnalytics.h"

#include <curl/curl.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {
namespace {

std::string RandomHex(int bytes) {
    std::random_device device;
    std::string out;
    char digit[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(digit, sizeof digit, "%02x", static_cast<unsigned>(device() & 0xFF));
        out += digit;
    }
    return out;
}

// "2026-12-26T05:18:26.123Z".
void UtcNow(char (&out)[64]) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
}

bool Gzip(const std::string& in, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    // An answer is a short acknowledgement; a collector that streams more is cut off.
    if (body->size() > 65536) return 0;
    body->append(data, size * count);
    return size * count;
}

int Abort(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

struct Answer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

Answer Request(const std::string& url, const std::string* gzipped, double seconds, std::atomic<bool>& stop) {
    Answer answer;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        answer.code = CURLE_FAILED_INIT;
        return answer;
    }
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(seconds * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(seconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Abort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
    if (gzipped != nullptr) {
        headers = curl_slist_append(headers, "Content-Type: application/x-ndjson");
        headers = curl_slist_append(headers, "Content-Encoding: gzip");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, gzipped->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(gzipped->size()));
    }
    answer.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace

PipelineAnalytics::PipelineAnalytics(PipelineSettings settings)
    : m_Settings(std::move(settings)), m_World(World::Get()) {
    m_SessionId = RandomHex(16);
    m_Line.reserve(512);
    m_Fields.reserve(256);
    m_Stage.reserve(256);
    {
        EventQueue queue;
        if (queue.Open(m_Settings.queuePath, m_Settings.cap, m_Settings.maxQueueBytes)) {
            if (queue.WasDamaged())
                Log::Warning("Analytics: the event queue " + m_Settings.queuePath +
                             " was damaged; it was moved aside to .damaged and a new queue begins");
            m_UserId = queue.Meta("user_id");
            if (m_UserId.empty()) {
                m_UserId = RandomHex(16);
                queue.SetMeta("user_id", m_UserId);
            }
            m_NextSeq = queue.LastSeq() + 1;
        } else {
            Log::Error("Analytics: no event queue at " + m_Settings.queuePath + " (" + queue.LastError() +
                       "); events wait in memory");
            m_UserId = RandomHex(16);
        }
    }
    m_World.AddSystem(this);
    m_Writer = std::thread([this] { WriterLoop(); });
    if (!m_Settings.collectorUrl.empty()) m_Sender = std::thread([this] { SenderLoop(); });
}

PipelineAnalytics::~PipelineAnalytics() {
    if (m_Initialized) Record("session_end", "");
    Flush();
    m_Stop = true;
    m_StageWake.notify_all();
    m_SenderWake.notify_all();
    if (m_Writer.joinable()) m_Writer.join();
    if (m_Sender.joinable()) m_Sender.join();
    if (World::Exists()) m_World.RemoveSystem(this);
    for (const std::string& line : m_Reports) Log::Warning(line);
}

void PipelineAnalytics::AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;  // UTF-8 passes through as it is
        }
    }
    out += '"';
}

std::string PipelineAnalytics::Quote(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

void PipelineAnalytics::Initialize() {
    if (m_Initialized) return;
    m_Initialized = true;
    Record("session_start", "");
    // Configuration is delivered from here on, once whoever listens for it has subscribed.
    CheckConfigFile();
}

// The members are built in a buffer kept from event to event, so recording allocates only the
// event's own text.
void PipelineAnalytics::SetCustomDimension01(const std::string& dimension) {
    m_Fields.assign("\"dimension01\":");
    AppendQuoted(m_Fields, dimension);
    Record("custom_dimension", m_Fields);
}

void PipelineAnalytics::AddDesignEvent(const std::string& eventId) {
    m_Fields.assign("\"event_id\":");
    AppendQuoted(m_Fields, eventId);
    Record("design", m_Fields);
}

void PipelineAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    m_Fields.assign("\"status\":\"");
    m_Fields += ProgressionStatusName(status);
    m_Fields += "\",\"progression01\":";
    AppendQuoted(m_Fields, progression01);
    Record("progression", m_Fields);
}

void PipelineAnalytics::Record(const char* type, const std::string& fields) {
    char stamp[64];
    UtcNow(stamp);
    const std::int64_t seq = m_NextSeq++;
    m_Line.clear();
    m_Line += "{\"seq\":";
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(seq));
    m_Line += number;
    m_Line += ",\"ts\":\"";
    m_Line += stamp;
    m_Line += "\",\"session\":\"";
    m_Line += m_SessionId;
    m_Line += "\",\"user\":\"";
    m_Line += m_UserId;
    m_Line += "\",\"type\":\"";
    m_Line += type;
    m_Line += '"';
    if (!fields.empty()) {
        m_Line += ',';
        m_Line += fields;
    }
    m_Line += '}';
    {
        const std::lock_guard<std::mutex> lock(m_StageMutex);
        m_Stage.push_back(EventQueue::Event{seq, m_Line});
        ++m_Staged;
    }
    m_StageWake.notify_one();
}

void PipelineAnalytics::Flush() {
    std::unique_lock<std::mutex> lock(m_StageMutex);
    const std::int64_t target = m_Staged;
    m_StageDrained.wait_for(lock, std::chrono::seconds(10), [&] { return m_Committed >= target || m_Stop; });
}

void PipelineAnalytics::Report(const std::string& kind, const std::string& line) {
    const std::lock_guard<std::mutex> lock(m_ReportMutex);
    for (const std::string& k : m_ReportedKinds)
        if (k == kind) return;
    m_ReportedKinds.push_back(kind);
    m_Reports.push_back(line);
}

void PipelineAnalytics::WriterLoop() {
    EventQueue queue;
    const bool open = queue.Open(m_Settings.queuePath, m_Settings.cap, m_Settings.maxQueueBytes);
    std::vector<EventQueue::Event> batch;
    std::vector<EventQueue::Event> waiting;  // refused by the disk, tried again
    std::vector<EventQueue::Event> chunk;
    batch.reserve(256);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_StageMutex);
            m_StageWake.wait_for(lock, std::chrono::seconds(1), [&] { return !m_Stage.empty() || m_Stop; });
            batch.swap(m_Stage);
        }
        const std::int64_t taken = static_cast<std::int64_t>(batch.size());
        for (auto& e : batch) waiting.push_back(std::move(e));
        batch.clear();
        if (!waiting.empty()) {
            // All in one transaction; when that is refused (a full disk), in small ones, so what
            // fits goes in and only the rest waits.
            std::size_t written = 0;
            if (open && queue.Append(waiting)) {
                written = waiting.size();
            } else if (open && queue.LastProblem() == EventQueue::Problem::Full) {
                constexpr std::size_t kChunk = 32;
                while (written < waiting.size()) {
                    const std::size_t n = std::min(kChunk, waiting.size() - written);
                    const auto from = waiting.begin() + static_cast<std::ptrdiff_t>(written);
                    chunk.assign(std::make_move_iterator(from),
                                 std::make_move_iterator(from + static_cast<std::ptrdiff_t>(n)));
                    if (!queue.Append(chunk)) {
                        for (std::size_t i = 0; i < n; ++i) waiting[written + i] = std::move(chunk[i]);
                        break;
                    }
                    written += n;
                }
            }
            waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(written));
            if (written > 0) m_SenderWake.notify_one();
            if (!waiting.empty()) {
                const EventQueue::Problem problem =
                    open ? queue.LastProblem() : EventQueue::Problem::Unwritable;
                const char* kind = problem == EventQueue::Problem::Full      ? "disk full"
                                   : problem == EventQueue::Problem::Damaged ? "queue damaged"
                                                                             : "queue unwritable";
                Report(kind, std::string("Analytics: the event queue cannot be written (") + kind + ": " +
                                 (open ? queue.LastError() : std::string("not open")) +
                                 "); events wait in memory and are written when it can");
                // Bounded all the same: the oldest go first, as they would in the queue.
                if (static_cast<std::int64_t>(waiting.size()) > m_Settings.cap) {
                    const auto excess = static_cast<std::ptrdiff_t>(waiting.size()) - m_Settings.cap;
                    waiting.erase(waiting.begin(), waiting.begin() + excess);
                    const std::lock_guard<std::mutex> lock(m_StageMutex);
                    m_StageDropped += excess;
                }
            }
        }
        {
            const std::lock_guard<std::mutex> lock(m_StageMutex);
            // Counted as handled whether committed or held: Flush must not wait on a full disk.
            m_Committed += taken;
        }
        m_StageDrained.notify_all();
        if (m_Stop) {
            const std::lock_guard<std::mutex> lock(m_StageMutex);
            if (m_Stage.empty()) break;
        }
    }
}

void PipelineAnalytics::SenderLoop() {
    EventQueue queue;
    if (!queue.Open(m_Settings.queuePath, m_Settings.cap, m_Settings.maxQueueBytes)) {
        Report("sender queue",
               "Analytics: the sender cannot open the event queue (" + queue.LastError() + ")");
        return;
    }
    std::mt19937 jitter(std::random_device{}());
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    double backoff = 0;
    auto lastConfig = std::chrono::steady_clock::now() - std::chrono::hours(1);
    std::string lines, gzipped;
    while (!m_Stop) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastConfig > std::chrono::seconds(30)) {
            lastConfig = now;
            const Answer config =
                Request(m_Settings.collectorUrl + "/config", nullptr, m_Settings.requestSeconds, m_Stop);
            if (config.code == CURLE_OK && config.status >= 200 && config.status < 300) {
                const std::lock_guard<std::mutex> lock(m_ReportMutex);
                m_FetchedConfig = config.body;
            }
        }
        const std::vector<EventQueue::Event> events = queue.Oldest(m_Settings.batchSize);
        if (events.empty()) {
            std::unique_lock<std::mutex> lock(m_SenderMutex);
            m_SenderWake.wait_for(lock, std::chrono::milliseconds(500));
            continue;
        }
        lines.clear();
        for (const auto& e : events) {
            lines += e.body;
            lines += '\n';
        }
        std::string failure, kind;
        if (!Gzip(lines, gzipped)) {
            kind = "gzip";
            failure = "a batch could not be compressed";
        } else {
            const Answer answer =
                Request(m_Settings.collectorUrl + "/events", &gzipped, m_Settings.requestSeconds, m_Stop);
            if (m_Stop) break;
            if (answer.code == CURLE_OPERATION_TIMEDOUT) {
                kind = "slow";
                failure =
                    "the collector did not answer within " + std::to_string(m_Settings.requestSeconds) + " s";
            } else if (answer.code != CURLE_OK) {
                kind = answer.code == CURLE_COULDNT_CONNECT || answer.code == CURLE_COULDNT_RESOLVE_HOST
                           ? "unreachable"
                           : "transfer";
                failure =
                    std::string("the collector cannot be reached (") + curl_easy_strerror(answer.code) + ")";
            } else if (answer.status < 200 || answer.status >= 300) {
                kind = "http " + std::to_string(answer.status / 100) + "xx";
                failure = "the collector answered HTTP " + std::to_string(answer.status);
            } else {
                const nlohmann::json ack = nlohmann::json::parse(answer.body, nullptr, false);
                if (ack.is_discarded() || !ack.is_object()) {
                    kind = "malformed";
                    failure = "the collector's answer is not a JSON object";
                }
            }
        }
        if (failure.empty()) {
            queue.DeleteThrough(events.back().seq);
            m_Sent += static_cast<std::int64_t>(events.size());
            backoff = 0;
            continue;
        }
        Report(kind,
               "Analytics: sending failed, " + failure + "; events stay queued and are sent again later");
        backoff = backoff == 0 ? m_Settings.backoffFirst : std::min(backoff * 2, m_Settings.backoffLongest);
        const auto wait = std::chrono::duration<double>(backoff * spread(jitter));
        std::unique_lock<std::mutex> lock(m_SenderMutex);
        m_SenderWake.wait_for(lock, wait, [&] { return m_Stop.load(); });
    }
}

void PipelineAnalytics::OnUpdate(float) {
    std::vector<std::string> lines;
    std::string fetched;
    {
        const std::lock_guard<std::mutex> lock(m_ReportMutex);
        if (!m_Reports.empty()) lines.swap(m_Reports);
        if (m_Initialized && !m_FetchedConfig.empty()) fetched.swap(m_FetchedConfig);
    }
    for (const std::string& line : lines) Log::Warning(line);
    if (!fetched.empty()) ApplyRemoteConfig(fetched, "the collector");
    m_ConfigTimer += Time::unscaledDeltaTime();
    if (m_Initialized && m_ConfigTimer >= m_Settings.configSeconds) {
        m_ConfigTimer = 0;
        CheckConfigFile();
    }
}

void PipelineAnalytics::CheckConfigFile() {
    if (m_Settings.remoteConfigPath.empty()) return;
    if (m_ConfigFile.native() != m_Settings.remoteConfigPath) m_ConfigFile = m_Settings.remoteConfigPath;
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(m_ConfigFile, ec);
    if (ec) return;
    const auto size = std::filesystem::file_size(m_ConfigFile, ec);
    if (ec || (stamp == m_ConfigStamp && size == m_ConfigSize)) return;
    m_ConfigStamp = stamp;
    m_ConfigSize = size;
    std::ifstream in(m_ConfigFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ApplyRemoteConfig(text.str(), m_Settings.remoteConfigPath);
}

void PipelineAnalytics::ApplyRemoteConfig(const std::string& text, const std::string& from) {
    if (text == m_ConfigText) return;
    m_ConfigText = text;
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Warning("Analytics: the remote configuration from " + from +
                     " is not a JSON object; it is ignored");
        return;
    }
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : parsed.items())
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    if (values == m_Config) return;
    m_Config = std::move(values);
    onRemoteConfigsUpdated.Invoke();
}

std::string PipelineAnalytics::GetRemoteConfigsValueAsString(const std::string& key,
                                                             const std::string& fallback) const {
    const auto it = m_Config.find(key);
    return it != m_Config.end() ? it->second : fallback;
}

}  // namespace engine
