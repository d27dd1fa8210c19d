#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace detail {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // 0 is the empty reference
    bool live = false;
};

struct SlotTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

std::uint32_t ObjectSlots::Acquire(Object* object, std::uint32_t& generation) {
    SlotTable& t = Table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = object;
    slot.live = true;
    generation = slot.generation;
    return index;
}

void ObjectSlots::Invalidate(std::uint32_t index) {
    Slot& slot = Table().slots[index];
    if (!slot.live) return;
    slot.live = false;
    if (++slot.generation == 0) slot.generation = 1;
}

void ObjectSlots::Release(std::uint32_t index) {
    Invalidate(index);
    SlotTable& t = Table();
    t.slots[index].object = nullptr;
    t.free.push_back(index);
}

Object* ObjectSlots::Lookup(std::uint32_t index, std::uint32_t generation) {
    const SlotTable& t = Table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[index];
    return slot.live && slot.generation == generation ? slot.object : nullptr;
}

std::size_t ObjectSlots::Capacity() { return Table().slots.size(); }

}  // namespace detail

Object::Object() { m_Slot = detail::ObjectSlots::Acquire(this, m_Generation); }

Object::~Object() { detail::ObjectSlots::Release(m_Slot); }

void Object::MarkDestroyed() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    detail::ObjectSlots::Invalidate(m_Slot);
}

}  // namespace engine
