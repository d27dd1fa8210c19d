#include "platform/core/Object.h"

namespace engine {
namespace detail {

ObjectTable& Objects() {
    return RequireServices().objects;
}

}  // namespace detail

Object::Object() {
    EngineServices& world = detail::RequireServices();
    const SlotHandle handle = world.objects.Insert(this);
    m_Slot = handle.slot;
    m_Generation = handle.generation;
    m_Epoch = world.epoch;
}

Object::~Object() {
    // Objects die with their world, before its table; the check keeps a stray one harmless.
    EngineServices* const world = detail::CurrentServices();
    if (world == nullptr || world->epoch != m_Epoch) return;
    world->objects[m_Slot] = nullptr;
    world->objects.Free(m_Slot);
}

void Object::MarkDestroyed() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    EngineServices* const world = detail::CurrentServices();
    if (world != nullptr && world->epoch == m_Epoch) world->objects.Retire(m_Slot);
}

}  // namespace engine
