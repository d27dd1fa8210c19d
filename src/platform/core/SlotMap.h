#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Names one entry of a SlotMap. Generations start at 1, so the default handle (generation 0) is
// empty and never names an entry.
struct SlotHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const SlotHandle&) const = default;
};

// A versioned slot table: the one behind object references, routines, tweens and stepped routines.
//
// - Insert takes a slot (the one freed most recently, else the lowest never used) and makes it live;
//   the handle it returns names that entry until the entry is retired.
// - Retire makes the entry's handles read empty at once (its generation moves on) but keeps the slot
//   taken, so its value can still be torn down; Free hands the slot back for reuse, retiring it first
//   when it is still live. Erase does both for a handle.
// - Values stay constructed in their slots for the table's life: a freed slot keeps whatever its last
//   user left in it, so buffers inside the value are reused instead of reallocated.
// - Storage comes in fixed blocks, so a value never moves while a callback inside it runs, and the
//   table allocates only when it grows past the most entries it has held at once.
template <typename T, std::size_t BlockSize = 64>
class SlotMap {
    static_assert(BlockSize > 0 && (BlockSize & (BlockSize - 1)) == 0, "block size must be a power of two");

public:
    SlotMap() = default;
    explicit SlotMap(std::size_t capacity) { Reserve(capacity); }
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;

    SlotHandle Insert() {
        std::uint32_t slot;
        if (m_FreeHead != kEndOfFree) {
            slot = m_FreeHead;
            m_FreeHead = Record(slot).link;
        } else {
            if (m_Used == Capacity()) AddBlock();
            slot = static_cast<std::uint32_t>(m_Used++);
        }
        Entry& entry = Record(slot);
        entry.link = kLive;
        ++m_LiveCount;
        return SlotHandle{slot, entry.generation};
    }

    template <typename U>
    SlotHandle Insert(U&& value) {
        const SlotHandle handle = Insert();
        Record(handle.slot).value = std::forward<U>(value);
        return handle;
    }

    // Null for an empty or stale handle, or one this table never gave out.
    T* Get(SlotHandle handle) {
        if (handle.slot >= m_Used) return nullptr;
        Entry& entry = Record(handle.slot);
        return entry.link == kLive && entry.generation == handle.generation ? &entry.value : nullptr;
    }
    const T* Get(SlotHandle handle) const { return const_cast<SlotMap*>(this)->Get(handle); }
    bool Contains(SlotHandle handle) const { return Get(handle) != nullptr; }

    void Retire(std::uint32_t slot) {
        Entry& entry = Record(slot);
        if (entry.link != kLive) return;
        entry.link = kRetired;
        // 0 is the empty handle; a wrapped generation must never produce one.
        if (++entry.generation == 0) entry.generation = 1;
        --m_LiveCount;
    }

    void Free(std::uint32_t slot) {
        Retire(slot);
        Entry& entry = Record(slot);
        assert(entry.link == kRetired && "slot freed twice");
        entry.link = m_FreeHead;
        m_FreeHead = slot;
    }

    // False (and nothing freed) for a handle that names no live entry.
    bool Erase(SlotHandle handle) {
        if (!Contains(handle)) return false;
        Free(handle.slot);
        return true;
    }

    // The value in a slot this table has handed out, live or not.
    T& operator[](std::uint32_t slot) { return Record(slot).value; }
    const T& operator[](std::uint32_t slot) const { return const_cast<SlotMap*>(this)->Record(slot).value; }

    bool IsLive(std::uint32_t slot) const { return slot < m_Used && Record(slot).link == kLive; }
    std::uint32_t Generation(std::uint32_t slot) const { return Record(slot).generation; }
    SlotHandle HandleOf(std::uint32_t slot) const { return SlotHandle{slot, Record(slot).generation}; }

    std::size_t LiveCount() const { return m_LiveCount; }
    // Slots handed out at least once, live or not: the most entries held at once.
    std::size_t SlotCount() const { return m_Used; }
    // Room made, in whole blocks.
    std::size_t Capacity() const { return m_Blocks.size() * BlockSize; }

    void Reserve(std::size_t capacity) {
        while (Capacity() < capacity) AddBlock();
    }

private:
    // A slot's link is the next free slot while it is free, or marks it live or retired.
    static constexpr std::uint32_t kLive = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRetired = 0xFFFFFFFEu;
    static constexpr std::uint32_t kEndOfFree = 0xFFFFFFFDu;

    struct Entry {
        T value{};
        std::uint32_t generation = 1;
        std::uint32_t link = kRetired;
    };

    Entry& Record(std::uint32_t slot) {
        assert(slot < m_Used);
        return m_Blocks[slot / BlockSize][slot % BlockSize];
    }
    const Entry& Record(std::uint32_t slot) const { return const_cast<SlotMap*>(this)->Record(slot); }

    void AddBlock() {
        assert(Capacity() + BlockSize < kEndOfFree);
        m_Blocks.push_back(std::make_unique<Entry[]>(BlockSize));
    }

    std::vector<std::unique_ptr<Entry[]>> m_Blocks;
    std::size_t m_Used = 0;
    std::size_t m_LiveCount = 0;
    std::uint32_t m_FreeHead = kEndOfFree;
};

}  // namespace engine
