#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// What an invoke that is running does about handlers added or removed meanwhile. In every mode
// a handler removed is never called by an invoke that begins after its removal.
enum class DelegateMode {
    Live,      // a removed handler is not called any more; an added one waits for the next invoke
    Growing,   // a removed handler is not called any more; an added one is called in this invoke too
    Snapshot,  // the invoke calls exactly the handlers there when it began
};

// The multicast callback list: calls in registration order (the same handler added twice is called
// twice), removal by the token Add returned or by equality where the handler type has one. Handlers
// may add and remove handlers, themselves included, while being called. Invoking allocates nothing:
// each handler keeps its place in memory while it runs, and removed entries are only dropped once
// the outermost invoke has ended. A handler type tells an empty handler by converting to false.
template <typename H, typename... Args>
class BasicDelegate {
public:
    using Handler = H;

    BasicDelegate() = default;
    explicit BasicDelegate(DelegateMode mode) : m_Mode(mode) {}
    // A copy takes the handlers present now, under the same tokens.
    BasicDelegate(const BasicDelegate& other) : m_Mode(other.m_Mode), m_LastToken(other.m_LastToken) {
        CopyPresent(other);
    }
    BasicDelegate& operator=(const BasicDelegate& other) {
        if (this == &other) return *this;
        BasicDelegate copy(other);
        Clear();
        for (auto& e : copy.m_Entries) m_Entries.push_back(std::move(e));
        m_Mode = copy.m_Mode;
        m_LastToken = copy.m_LastToken;
        return *this;
    }
    BasicDelegate(BasicDelegate&&) noexcept = default;
    BasicDelegate& operator=(BasicDelegate&&) noexcept = default;
    ~BasicDelegate() = default;

    int Add(Handler handler) {
        const int token = ++m_LastToken;
        m_Entries.push_back(std::make_unique<Entry>(Entry{token, std::move(handler)}));
        return token;
    }

    bool Remove(int token) {
        for (std::size_t i = 0; i < m_Entries.size(); ++i) {
            if (m_Entries[i]->token != token || m_Entries[i]->removedAt != 0) continue;
            Drop(i);
            return true;
        }
        return false;
    }

    // Removes the last registration equal to handler; false when there is none.
    bool RemoveLast(const Handler& handler)
        requires std::equality_comparable<Handler>
    {
        for (std::size_t i = m_Entries.size(); i-- > 0;) {
            if (m_Entries[i]->removedAt != 0 || !(m_Entries[i]->handler == handler)) continue;
            Drop(i);
            return true;
        }
        return false;
    }

    void Clear() {
        if (m_Depth == 0) {
            m_Entries.clear();
            return;
        }
        for (auto& e : m_Entries)
            if (e->removedAt == 0) e->removedAt = m_Begun;
        m_Dirty = true;
    }

    bool Empty() const { return Count() == 0; }
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : m_Entries) n += Present(*e) ? 1 : 0;
        return n;
    }

    // Calls the handlers in registration order. An exception from one ends the invoke there and
    // reaches the caller; the handlers after it are not called.
    void Invoke(Args... args) {
        const InvokeScope scope(*this);
        const std::size_t count = m_Entries.size();
        for (std::size_t i = 0; i < m_Entries.size() && (i < count || m_Mode == DelegateMode::Growing); ++i) {
            Entry& e = *m_Entries[i];
            if (CalledBy(e, scope.id)) e.handler(args...);
        }
    }

    // Calls only the handler of token, when it is still there.
    bool InvokeOne(int token, Args... args) {
        const InvokeScope scope(*this);
        for (const auto& e : m_Entries) {
            if (e->token != token || !Present(*e)) continue;
            e->handler(args...);
            return true;
        }
        return false;
    }

private:
    struct Entry {
        int token;
        Handler handler;
        // 0 while registered; then the number of invokes begun before the removal.
        std::uint64_t removedAt = 0;
    };

    // Keeps the invoke's depth right whichever way it ends, so removals are compacted after an
    // exception too.
    struct InvokeScope {
        explicit InvokeScope(BasicDelegate& d) : owner(d), id(++d.m_Begun) { ++d.m_Depth; }
        ~InvokeScope() {
            if (--owner.m_Depth == 0 && owner.m_Dirty) owner.Compact();
        }
        InvokeScope(const InvokeScope&) = delete;
        InvokeScope& operator=(const InvokeScope&) = delete;
        BasicDelegate& owner;
        const std::uint64_t id;
    };

    static bool Present(const Entry& e) { return e.removedAt == 0 && static_cast<bool>(e.handler); }

    bool CalledBy(const Entry& e, std::uint64_t invoke) const {
        if (!e.handler) return false;
        if (e.removedAt == 0) return true;
        return m_Mode == DelegateMode::Snapshot && invoke <= e.removedAt;
    }

    void Drop(std::size_t i) {
        if (m_Depth == 0) {
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        // A running invoke may be inside this very handler: it stays where it is until the end.
        m_Entries[i]->removedAt = m_Begun;
        m_Dirty = true;
    }

    void Compact() {
        std::erase_if(m_Entries, [](const std::unique_ptr<Entry>& e) { return e->removedAt != 0; });
        m_Dirty = false;
    }

    void CopyPresent(const BasicDelegate& other) {
        m_Entries.reserve(other.m_Entries.size());
        for (const auto& e : other.m_Entries)
            if (e->removedAt == 0) m_Entries.push_back(std::make_unique<Entry>(Entry{e->token, e->handler}));
    }

    std::vector<std::unique_ptr<Entry>> m_Entries;
    DelegateMode m_Mode = DelegateMode::Live;
    int m_LastToken = 0;
    int m_Depth = 0;
    std::uint64_t m_Begun = 0;  // invokes begun so far: tells a removal's invokes from later ones
    bool m_Dirty = false;
};

template <typename... Args>
using Delegate = BasicDelegate<std::function<void(Args...)>, Args...>;

}  // namespace engine
