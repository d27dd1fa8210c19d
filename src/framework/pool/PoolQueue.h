#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace MOLVE::Manager {

// First-in-first-out ring buffer. Pools rotate entries through it on every acquisition, so once it
// has grown to its working size it never allocates again.
template <typename E>
class PoolQueue {
public:
    std::size_t Count() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }

    void Enqueue(E item) {
        if (m_Count == m_Items.size()) Grow();
        m_Items[Index(m_Count)] = std::move(item);
        ++m_Count;
    }

    // Only on a non-empty queue.
    E Dequeue() {
        E item = std::move(m_Items[m_Head]);
        m_Items[m_Head] = E{};  // lets go of what the slot held (shared objects)
        m_Head = (m_Head + 1) % m_Items.size();
        --m_Count;
        return item;
    }

    void Clear() {
        while (!Empty()) Dequeue();
        m_Head = 0;
    }

private:
    std::size_t Index(std::size_t offset) const { return (m_Head + offset) % m_Items.size(); }

    void Grow() {
        std::vector<E> grown(m_Items.empty() ? 16 : m_Items.size() * 2);
        for (std::size_t i = 0; i < m_Count; ++i) grown[i] = std::move(m_Items[Index(i)]);
        m_Items = std::move(grown);
        m_Head = 0;
    }

    std::vector<E> m_Items;
    std::size_t m_Head = 0;
    std::size_t m_Count = 0;
};

}  // namespace MOLVE::Manager
