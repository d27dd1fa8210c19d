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
// may add and remove handlers, themselves included, while being called. Invoking allocates nothing.
// A handler type tells an empty handler by converting to false.
//
// While any invoke runs the main list keeps its size, so no handler moves under its own call:
// removals only mark their entry and additions wait in a side list of their own allocations.
// Both are settled when the outermost invoke ends.
template <typename H, typename... Args>
class BasicDelegate {
public:
    using Handler = H;

    BasicDelegate() = default;
    explicit BasicDelegate(DelegateMode mode) : m_Mode(mode) {}
    // A copy takes the handlers present now, under the same tokens.
    BasicDelegate(const BasicDelegate& other) : m_Mode(other.m_Mode), m_LastToken(other.m_LastToken) {
        other.ForEach([this](const Entry& e) {
            if (e.removedAt == 0) m_Entries.push_back(Entry{e.token, e.handler});
        });
    }
    BasicDelegate& operator=(const BasicDelegate& other) {
        if (this == &other) return *this;
        const BasicDelegate copy(other);
        Clear();
        for (const Entry& e : copy.m_Entries) Append(Entry{e.token, e.handler});
        m_Mode = copy.m_Mode;
        m_LastToken = copy.m_LastToken;
        return *this;
    }
    BasicDelegate(BasicDelegate&&) noexcept = default;
    BasicDelegate& operator=(BasicDelegate&&) noexcept = default;
    ~BasicDelegate() = default;

    int Add(Handler handler) {
        const int token = ++m_LastToken;
        Append(Entry{token, std::move(handler)});
        return token;
    }

    bool Remove(int token) {
        return FindFirst([token](const Entry& e) { return e.token == token; });
    }

    // Removes the last registration equal to handler; false when there is none.
    bool RemoveLast(const Handler& handler)
        requires std::equality_comparable<Handler>
    {
        for (std::size_t i = m_Pending.size(); i-- > 0;)
            if (Matches(*m_Pending[i], handler)) return Mark(*m_Pending[i]);
        for (std::size_t i = m_Entries.size(); i-- > 0;)
            if (Matches(m_Entries[i], handler)) return Drop(i);
        return false;
    }

    void Clear() {
        if (m_Depth == 0) {
            m_Entries.clear();
            m_Pending.clear();
            return;
        }
        ForEach([this](Entry& e) {
            if (e.removedAt == 0) Mark(e);
        });
    }

    bool Empty() const { return Count() == 0; }
    std::size_t Count() const {
        std::size_t n = 0;
        ForEach([&n](const Entry& e) { n += Present(e) ? 1 : 0; });
        return n;
    }

    // Calls the handlers in registration order. An exception from one ends the invoke there and
    // reaches the caller; the handlers after it are not called.
    void Invoke(Args... args) {
        const InvokeScope scope(*this);
        const std::size_t pending = m_Pending.size();
        for (Entry& e : m_Entries)
            if (CalledBy(e, scope.id)) e.handler(args...);
        for (std::size_t i = 0; i < m_Pending.size() && (i < pending || m_Mode == DelegateMode::Growing); ++i)
            if (CalledBy(*m_Pending[i], scope.id)) m_Pending[i]->handler(args...);
    }

    // Calls the handlers newest first. Handlers added meanwhile are newer than any it calls, so
    // they wait for the next invoke in every mode; removals follow the mode, as for Invoke.
    void InvokeNewestFirst(Args... args) {
        const InvokeScope scope(*this);
        for (std::size_t i = m_Pending.size(); i-- > 0;)
            if (CalledBy(*m_Pending[i], scope.id)) m_Pending[i]->handler(args...);
        for (std::size_t i = m_Entries.size(); i-- > 0;)
            if (CalledBy(m_Entries[i], scope.id)) m_Entries[i].handler(args...);
    }

    // Visits the handlers registered now, in registration order, without calling them.
    template <typename F>
    void ForEachHandler(F&& f) const {
        ForEach([&f](const Entry& e) {
            if (Present(e)) f(e.handler);
        });
    }

    // Calls only the handler of token, when it is still there.
    bool InvokeOne(int token, Args... args) {
        const InvokeScope scope(*this);
        Entry* found = nullptr;
        ForEach([&found, token](Entry& e) {
            if (found == nullptr && e.token == token && Present(e)) found = &e;
        });
        if (found == nullptr) return false;
        found->handler(args...);
        return true;
    }

private:
    struct Entry {
        int token;
        Handler handler;
        // 0 while registered; then the number of invokes begun before the removal.
        std::uint64_t removedAt = 0;
    };

    // Keeps the depth right whichever way an invoke ends, so changes are settled after an
    // exception too.
    struct InvokeScope {
        explicit InvokeScope(BasicDelegate& d) : owner(d), id(++d.m_Begun) { ++d.m_Depth; }
        ~InvokeScope() {
            if (--owner.m_Depth == 0 && owner.m_Dirty) owner.Settle();
        }
        InvokeScope(const InvokeScope&) = delete;
        InvokeScope& operator=(const InvokeScope&) = delete;
        BasicDelegate& owner;
        const std::uint64_t id;
    };

    static bool Present(const Entry& e) { return e.removedAt == 0 && static_cast<bool>(e.handler); }
    static bool Matches(const Entry& e, const Handler& handler) {
        return e.removedAt == 0 && e.handler == handler;
    }

    bool CalledBy(const Entry& e, std::uint64_t invoke) const {
        if (!e.handler) return false;
        if (e.removedAt == 0) return true;
        return m_Mode == DelegateMode::Snapshot && invoke <= e.removedAt;
    }

    template <typename F>
    void ForEach(F&& f) {
        for (Entry& e : m_Entries) f(e);
        for (auto& e : m_Pending) f(*e);
    }
    template <typename F>
    void ForEach(F&& f) const {
        for (const Entry& e : m_Entries) f(e);
        for (const auto& e : m_Pending) f(*e);
    }

    template <typename Pred>
    bool FindFirst(Pred&& pred) {
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i].removedAt == 0 && pred(m_Entries[i])) return Drop(i);
        for (auto& e : m_Pending)
            if (e->removedAt == 0 && pred(*e)) return Mark(*e);
        return false;
    }

    void Append(Entry entry) {
        if (m_Depth == 0) {
            m_Entries.push_back(std::move(entry));
            return;
        }
        m_Pending.push_back(std::make_unique<Entry>(std::move(entry)));
        m_Dirty = true;
    }

    bool Drop(std::size_t i) {
        if (m_Depth > 0) return Mark(m_Entries[i]);
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    bool Mark(Entry& e) {
        // A running invoke may be inside this very handler: it stays where it is until the end.
        e.removedAt = m_Begun;
        m_Dirty = true;
        return true;
    }

    void Settle() {
        std::erase_if(m_Entries, [](const Entry& e) { return e.removedAt != 0; });
        for (auto& e : m_Pending)
            if (e->removedAt == 0) m_Entries.push_back(std::move(*e));
        m_Pending.clear();
        m_Dirty = false;
    }

    std::vector<Entry> m_Entries;
    std::vector<std::unique_ptr<Entry>> m_Pending;  // added while an invoke runs
    DelegateMode m_Mode = DelegateMode::Live;
    int m_LastToken = 0;
    int m_Depth = 0;
    std::uint64_t m_Begun = 0;  // invokes begun so far: tells a removal's invokes from later ones
    bool m_Dirty = false;
};

template <typename... Args>
using Delegate = BasicDelegate<std::function<void(Args...)>, Args...>;

}  // namespace engine
