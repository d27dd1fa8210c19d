#pragma once

// A small HTTP collector on 127.0.0.1 for the pipeline's tests: it takes POST /events (gzip'd
// JSON lines), keeps every line it accepted, answers GET /config, and can be told to answer 500,
// answer nonsense, stall, or stop listening.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace collectortest {

class TestCollector {
public:
    enum class Mode { Accept, Error500, Malformed, Stall };

    TestCollector() { Start(0); }
    ~TestCollector() { Stop(); }
    TestCollector(const TestCollector&) = delete;
    TestCollector& operator=(const TestCollector&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    int Port() const { return m_Port; }
    void SetMode(Mode mode) { m_Mode = mode; }
    void SetConfig(std::string json) {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Config = std::move(json);
    }
    std::vector<std::string> Lines() {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    int Posts() const { return m_Posts.load(); }

    // Stops listening (the port is then refused), and later listens on the same port again.
    void Stop() {
        m_Running = false;
        if (m_Listen >= 0) {
            ::shutdown(m_Listen, SHUT_RDWR);
            ::close(m_Listen);
            m_Listen = -1;
        }
        if (m_Thread.joinable()) m_Thread.join();
    }
    void Restart() { Start(m_Port); }

private:
    void Start(int port) {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        ::listen(m_Listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
        m_Running = true;
        m_Thread = std::thread([this] { Serve(); });
    }

    void Serve() {
        while (m_Running) {
            const int client = ::accept(m_Listen, nullptr, nullptr);
            if (client < 0) return;
            Handle(client);
            ::close(client);
        }
    }

    static std::string Gunzip(const std::string& in) {
        z_stream z{};
        if (inflateInit2(&z, 15 + 16) != Z_OK) return "";
        std::string out;
        char buffer[16384];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        }
        inflateEnd(&z);
        return rc == Z_STREAM_END ? out : "";
    }

    void Handle(int client) {
        std::string request;
        char buffer[8192];
        std::size_t headerEnd = std::string::npos, length = 0;
        while (true) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = request.find("\r\n\r\n");
                if (headerEnd == std::string::npos) continue;
                const std::size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd) length = std::stoul(request.substr(at + 16));
            }
            if (request.size() >= headerEnd + 4 + length) break;
        }
        const bool post = request.rfind("POST /events", 0) == 0;
        std::string answer;
        if (!post) {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            answer = m_Config.empty() ? Reply(404, "{}") : Reply(200, m_Config);
        } else {
            ++m_Posts;
            switch (m_Mode.load()) {
                case Mode::Stall:
                    for (int i = 0; i < 300 && m_Running && m_Mode == Mode::Stall; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return;
                case Mode::Error500:
                    answer = Reply(500, "{}");
                    break;
                case Mode::Malformed:
                    answer = Reply(200, "<html>oops");
                    break;
                case Mode::Accept: {
                    const std::string body = Gunzip(request.substr(headerEnd + 4, length));
                    const std::lock_guard<std::mutex> lock(m_Mutex);
                    std::size_t start = 0;
                    int count = 0;
                    for (std::size_t end; (end = body.find('\n', start)) != std::string::npos;
                         start = end + 1, ++count)
                        m_Lines.push_back(body.substr(start, end - start));
                    answer = Reply(200, "{\"accepted\":" + std::to_string(count) + "}");
                    break;
                }
            }
        }
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    static std::string Reply(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
               "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Running{false};
    std::atomic<Mode> m_Mode{Mode::Accept};
    std::atomic<int> m_Posts{0};
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
    std::string m_Config;
};

}  // namespace collectortest
