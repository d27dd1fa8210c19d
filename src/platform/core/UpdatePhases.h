#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// What a pass that is running does about entries added or removed meanwhile. In every mode an
// entry removed is not called again, and the order is the order of addition.
enum class PassMode {
    Live,     // an entry added waits for the next pass
    Growing,  // an entry added is called in this pass too, after the others
    // As a list walked by index over its current length that closes up over a removed entry: an
    // entry added is called in this pass too, and removing the entry being called or one before it
    // makes the pass pass over the entry after it (it is called again from the next pass on).
    Shifting,
};

// An ordered list of the entries one phase of the frame calls, which the calls may add to and
// remove from. A removal leaves a hole, so nothing moves under a running pass; the holes are
// closed after the outermost pass, or by Compact between passes. Adding reuses the reserved room,
// so a pass and the changes made in steady play allocate nothing.
//
// An entry's token is its slot, good until a compaction moves it; an entry added with a back
// index has that index kept equal to its slot, so its owner can always remove it by token.
template <typename T>
class PhaseList {
    // An entry type that can be vacant marks a hole itself: a pointer with null, a type with
    // Vacant() and Vacate() its own way (the tightest walk). Other entries carry a flag.
    static constexpr bool kPointer = std::is_pointer_v<T>;
    static constexpr bool kSelfMarked = requires(T& t, const T& c) {
        { c.Vacant() } -> std::convertible_to<bool>;
        t.Vacate();
    };
    static constexpr bool kInPlace = kPointer || kSelfMarked;
    struct Flagged {
        T value;
        bool present;
    };
    using Slot = std::conditional_t<kInPlace, T, Flagged>;

    static bool Vacant(const T& value) {
        if constexpr (kPointer) {
            return value == nullptr;
        } else if constexpr (kSelfMarked) {
            return value.Vacant();
        } else {
            return false;
        }
    }
    static bool Present(const Slot& s) {
        if constexpr (kInPlace) {
            return !Vacant(s);
        } else {
            return s.present;
        }
    }
    static T& Value(Slot& s) {
        if constexpr (kInPlace) {
            return s;
        } else {
            return s.value;
        }
    }
    static const T& Value(const Slot& s) {
        if constexpr (kInPlace) {
            return s;
        } else {
            return s.value;
        }
    }

public:
    using Token = std::uint32_t;
    static constexpr Token kNoToken = ~Token{0};

    explicit PhaseList(PassMode mode = PassMode::Live) : m_Mode(mode) {}
    PhaseList(const PhaseList&) = delete;
    PhaseList& operator=(const PhaseList&) = delete;

    void Reserve(std::size_t count) {
        m_Slots.reserve(count);
        m_BackIndex.reserve(count);
    }
    PassMode Mode() const { return m_Mode; }

    // A vacant value (a null pointer) is not an entry: it is refused with kNoToken.
    Token Add(T value, std::uint32_t* backIndex = nullptr) {
        if (Vacant(value)) return kNoToken;
        const auto token = static_cast<Token>(m_Slots.size());
        if constexpr (kInPlace) {
            m_Slots.push_back(std::move(value));
        } else {
            m_Slots.push_back(Slot{std::move(value), true});
        }
        m_BackIndex.push_back(backIndex);
        if (backIndex != nullptr) *backIndex = token;
        ++m_Count;
        return token;
    }

    // Removes the entry at token if it still holds expected; false for a stale token.
    bool Remove(Token token, const T& expected) {
        if (token >= m_Slots.size() || !Present(m_Slots[token]) || !(Value(m_Slots[token]) == expected))
            return false;
        Vacate(token, nullptr);
        return true;
    }

    // Removes the first entry that pred accepts; false when there is none.
    template <typename Pred>
    bool RemoveFirst(Pred&& pred) {
        for (std::size_t i = 0; i < m_Slots.size(); ++i) {
            if (Present(m_Slots[i]) && pred(std::as_const(Value(m_Slots[i])))) {
                Vacate(i, nullptr);
                return true;
            }
        }
        return false;
    }

    template <typename Pred>
    void RemoveAll(Pred&& pred) {
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (Present(m_Slots[i]) && pred(std::as_const(Value(m_Slots[i])))) Vacate(i, nullptr);
    }

    template <typename Pred>
    bool Contains(Pred&& pred) const {
        for (const Slot& s : m_Slots)
            if (Present(s) && pred(Value(s))) return true;
        return false;
    }

    // The entry at token while it is there, else null. Good until the list next grows.
    T* At(Token token) {
        return token < m_Slots.size() && Present(m_Slots[token]) ? &Value(m_Slots[token]) : nullptr;
    }

    // One pass: fn(entry, token) for each entry, in order. The entry reference is good only until
    // fn calls out (an addition may move the entries); the token stays good for the whole pass.
    template <typename Fn>
    void Run(Fn&& fn) {
        Run([](const T&) { return false; }, std::forward<Fn>(fn));
    }

    // As Run, but an entry that gone accepts is removed as the pass meets it instead of being
    // called; that removal does not make this pass pass over the next entry.
    template <typename Gone, typename Fn>
    void Run(Gone&& gone, Fn&& fn) {
        if (m_Mode == PassMode::Shifting) {
            RunShifting(gone, fn);
            return;
        }
        const PassScope scope(*this, nullptr);
        const bool grows = m_Mode == PassMode::Growing;
        const std::size_t fixedEnd = m_Slots.size();
        for (std::size_t i = 0; i < (grows ? m_Slots.size() : fixedEnd); ++i) {
            if (!Present(m_Slots[i])) continue;
            if (gone(std::as_const(Value(m_Slots[i])))) {
                Vacate(i, nullptr);
                continue;
            }
            fn(Value(m_Slots[i]), static_cast<Token>(i));
        }
    }

    bool Running() const { return m_Depth > 0; }

    // Closes the holes, unless a pass is running (the outermost pass closes them when it ends).
    void Compact() {
        if (m_Depth > 0 || m_Count == m_Slots.size()) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_Slots.size(); ++i) {
            if (!Present(m_Slots[i])) continue;
            if (out != i) {
                m_Slots[out] = std::move(m_Slots[i]);
                m_BackIndex[out] = m_BackIndex[i];
            }
            if (m_BackIndex[out] != nullptr) *m_BackIndex[out] = static_cast<Token>(out);
            ++out;
        }
        m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(out), m_Slots.end());
        m_BackIndex.resize(out);
    }

    // Removes every entry; inside a pass they are removed as by Remove.
    void Clear() {
        if (m_Depth == 0) {
            m_Slots.clear();
            m_BackIndex.clear();
            m_Count = 0;
            return;
        }
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (Present(m_Slots[i])) Vacate(i, nullptr);
    }

    // The entries present, in order (for inspection; a pass is the way to call them).
    std::size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return Value(*m_Slot); }
        pointer operator->() const { return &Value(*m_Slot); }
        const_iterator& operator++() {
            ++m_Slot;
            SkipHoles();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_Slot == other.m_Slot; }

    private:
        friend class PhaseList;
        const_iterator(const Slot* slot, const Slot* end) : m_Slot(slot), m_End(end) { SkipHoles(); }
        void SkipHoles() {
            while (m_Slot != m_End && !Present(*m_Slot)) ++m_Slot;
        }
        const Slot* m_Slot = nullptr;
        const Slot* m_End = nullptr;
    };
    const_iterator begin() const { return {m_Slots.data(), m_Slots.data() + m_Slots.size()}; }
    const_iterator end() const { return {m_Slots.data() + m_Slots.size(), m_Slots.data() + m_Slots.size()}; }

private:
    // Where one running pass of a shifting list stands, and how many entries it must pass over
    // once the call it is in returns. Passes may nest (a call may run the same list again): they
    // form a stack.
    struct Cursor {
        std::size_t at;
        std::size_t skip;
        Cursor* outer;
    };

    // Keeps the pass count and stack right whichever way a pass ends.
    struct PassScope {
        PassScope(PhaseList& list, Cursor* cursor) : owner(list), pushed(cursor) {
            if (pushed != nullptr) owner.m_Cursors = pushed;
            ++owner.m_Depth;
        }
        ~PassScope() {
            if (pushed != nullptr) owner.m_Cursors = pushed->outer;
            if (--owner.m_Depth == 0) owner.Compact();
        }
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
        PhaseList& owner;
        Cursor* pushed;
    };

    template <typename Gone, typename Fn>
    void RunShifting(Gone& gone, Fn& fn) {
        Cursor cursor{0, 0, m_Cursors};
        const PassScope scope(*this, &cursor);
        for (std::size_t i = 0; i < m_Slots.size(); ++i) {
            if (!Present(m_Slots[i])) continue;
            cursor.at = i;
            if (gone(std::as_const(Value(m_Slots[i])))) {
                Vacate(i, &cursor);
                continue;
            }
            fn(Value(m_Slots[i]), static_cast<Token>(i));
            if (cursor.skip == 0) continue;
            // Pass over as many entries as a closing list would have shifted under us.
            for (; cursor.skip > 0 && i + 1 < m_Slots.size(); ++i)
                if (Present(m_Slots[i + 1])) --cursor.skip;
            cursor.skip = 0;
        }
    }

    // `by` is the pass that removes the entry as it meets it, if any: it does not shift itself.
    void Vacate(std::size_t slot, const Cursor* by) {
        if constexpr (kPointer) {
            m_Slots[slot] = nullptr;
        } else if constexpr (kSelfMarked) {
            m_Slots[slot].Vacate();
        } else {
            m_Slots[slot].present = false;
        }
        --m_Count;
        if (m_Mode != PassMode::Shifting) return;
        for (Cursor* c = m_Cursors; c != nullptr; c = c->outer)
            if (c != by && slot <= c->at) ++c->skip;
    }

    std::vector<Slot> m_Slots;
    std::vector<std::uint32_t*> m_BackIndex;  // beside the slots: a pass never reads it
    std::size_t m_Count = 0;                  // present entries
    Cursor* m_Cursors = nullptr;
    int m_Depth = 0;
    PassMode m_Mode;
};

// One PhaseList per phase of the frame.
template <typename T, std::size_t Phases>
class UpdatePhases {
public:
    explicit UpdatePhases(PassMode mode = PassMode::Live)
        : m_Lists(Make(mode, std::make_index_sequence<Phases>{})) {}

    PhaseList<T>& operator[](std::size_t phase) { return m_Lists[phase]; }
    const PhaseList<T>& operator[](std::size_t phase) const { return m_Lists[phase]; }
    static constexpr std::size_t size() { return Phases; }

    void Reserve(std::size_t perPhase) {
        for (auto& list : m_Lists) list.Reserve(perPhase);
    }
    void Compact() {
        for (auto& list : m_Lists) list.Compact();
    }
    void Clear() {
        for (auto& list : m_Lists) list.Clear();
    }

private:
    template <std::size_t... I>
    static std::array<PhaseList<T>, Phases> Make(PassMode mode, std::index_sequence<I...>) {
        return {{(static_cast<void>(I), PhaseList<T>(mode))...}};
    }

    std::array<PhaseList<T>, Phases> m_Lists;
};

}  // namespace engine
