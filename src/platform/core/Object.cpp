#include "platform/core/Object.h"

namespace engine {
namespace detail {

// Process-wide until the world owns it; everything reaches it through here.
ObjectTable& Objects() {
    static ObjectTable table;
    return table;
}

}  // namespace detail

Object::Object() {
    const SlotHandle handle = detail::Objects().Insert(this);
    m_Slot = handle.slot;
    m_Generation = handle.generation;
}

Object::~Object() {
    detail::ObjectTable& table = detail::Objects();
    table[m_Slot] = nullptr;
    table.Free(m_Slot);
}

void Object::MarkDestroyed() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    detail::Objects().Retire(m_Slot);
}

}  // namespace engine
