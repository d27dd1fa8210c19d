#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A multicast callback list: calls in registration order, removal by the token Add returned.
// Safe against handlers that add or remove handlers while it is being invoked.
template <typename... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        const int token = ++m_LastToken;
        m_Entries.push_back({token, std::move(handler)});
        return token;
    }
    bool Remove(int token) {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
            if (it->token != token) continue;
            if (m_Depth > 0) {
                it->handler = nullptr;  // compacted once the outermost invoke ends
                m_Dirty = true;
            } else {
                m_Entries.erase(it);
            }
            return true;
        }
        return false;
    }
    void Clear() {
        if (m_Depth > 0) {
            for (auto& e : m_Entries) e.handler = nullptr;
            m_Dirty = true;
        } else {
            m_Entries.clear();
        }
    }
    bool Empty() const {
        for (const auto& e : m_Entries)
            if (e.handler) return false;
        return true;
    }
    void Invoke(Args... args) {
        ++m_Depth;
        const std::size_t count = m_Entries.size();  // handlers added now wait for the next invoke
        for (std::size_t i = 0; i < count && i < m_Entries.size(); ++i) {
            if (m_Entries[i].handler) {
                Handler h = m_Entries[i].handler;  // the entry may be removed while it runs
                h(args...);
            }
        }
        if (--m_Depth == 0 && m_Dirty) {
            std::erase_if(m_Entries, [](const Entry& e) { return !e.handler; });
            m_Dirty = false;
        }
    }

private:
    struct Entry {
        int token;
        Handler handler;
    };
    std::vector<Entry> m_Entries;
    int m_LastToken = 0;
    int m_Depth = 0;
    bool m_Dirty = false;
};

}  // namespace engine
