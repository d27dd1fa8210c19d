#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEntries.h"

namespace engine::detail {
namespace {

constexpr const char* kHandlerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};

void LogFailure(const Ref<Component>& ref, const char* handler, const char* what) {
    std::string text = "Exception in ";
    if (Component* c = ref.Get()) {
        const TypeInfo* type = c->Type() != nullptr ? c->Type() : TypeRegistry::Instance().TypeOf(*c);
        text += (type != nullptr ? type->Name() : std::string(typeid(*c).name())) + "." + handler + " on '" +
                c->gameObject().Name() + "'";
    } else {
        text += handler;
    }
    if (what != nullptr) text += std::string(": ") + what;
    Log::Error(text);
}

}  // namespace

ContactTracker::ContactTracker(Owner& owner) : m_Owner(owner) {
    m_Found.reserve(256);
    m_Active.reserve(256);
    m_Next.reserve(256);
    m_Ending.reserve(64);
    m_Events.reserve(256);
    m_Scratch.reserve(8);
    for (int i = 0; i < 4; ++i) m_Scratch.emplace_back().reserve(16);
}

Collider* ContactTracker::ColliderOf(const ColliderEntry* entry, std::uint32_t generation) {
    return entry != nullptr && entry->generation == generation ? entry->collider : nullptr;
}

bool ContactTracker::Involves(const Pair& pair, const ColliderEntry& entry) {
    return (pair.a == &entry && pair.genA == entry.generation) ||
           (pair.b == &entry && pair.genB == entry.generation);
}

void ContactTracker::AddOverlap(ColliderEntry& a, ColliderEntry& b) {
    Pair pair;
    ColliderEntry& lo = a.serial < b.serial ? a : b;
    ColliderEntry& hi = a.serial < b.serial ? b : a;
    pair.lo = lo.serial;
    pair.hi = hi.serial;
    pair.a = &lo;
    pair.b = &hi;
    pair.genA = lo.generation;
    pair.genB = hi.generation;
    m_Found.push_back(pair);
}

void ContactTracker::Merge() {
    std::sort(m_Found.begin(), m_Found.end(), Less);
    m_Found.erase(std::unique(m_Found.begin(), m_Found.end(), SameKey), m_Found.end());
    m_Next.clear();
    m_Ending.clear();
    m_Events.clear();
    const auto begin = [&](const Pair& found) {
        m_Next.push_back(found);
        m_Events.push_back({Kind::Enter, static_cast<std::uint32_t>(m_Next.size() - 1)});
    };
    const auto end = [&](const Pair& active) {
        m_Ending.push_back(active);
        m_Events.push_back({Kind::Exit, static_cast<std::uint32_t>(m_Ending.size() - 1)});
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m_Active.size() || j < m_Found.size()) {
        if (i < m_Active.size() && m_Active[i].dead) {
            ++i;
        } else if (j == m_Found.size() || (i < m_Active.size() && Less(m_Active[i], m_Found[j]))) {
            end(m_Active[i++]);
        } else if (i == m_Active.size() || Less(m_Found[j], m_Active[i])) {
            begin(m_Found[j++]);
        } else {
            const Pair& active = m_Active[i++];
            const Pair& found = m_Found[j++];
            if (active.a == found.a && active.genA == found.genA && active.b == found.b &&
                active.genB == found.genB) {
                m_Next.push_back(active);
                m_Events.push_back({Kind::Stay, static_cast<std::uint32_t>(m_Next.size() - 1)});
            } else {
                // Same colliders under new registrations: the old contact ended, a new one began.
                end(active);
                begin(found);
            }
        }
    }
    m_Active.swap(m_Next);
    m_Found.clear();
}

void ContactTracker::Dispatch() {
    if (m_Dispatching) return;
    Merge();
    m_Dispatching = true;
    for (std::size_t k = 0; k < m_Events.size(); ++k) {
        const Event event = m_Events[k];
        Pair& pair = event.kind == Kind::Exit ? m_Ending[event.index] : m_Active[event.index];
        if (pair.dead) continue;
        if (event.kind == Kind::Exit) {
            DeliverEnd(pair);
        } else {
            Deliver(event.kind, pair);
        }
    }
    m_Dispatching = false;
    m_Ending.clear();
    m_Events.clear();
}

bool ContactTracker::EnsureLive(Pair& pair) {
    Collider* a = ColliderOf(pair.a, pair.genA);
    Collider* b = ColliderOf(pair.b, pair.genB);
    if (a == nullptr || b == nullptr) {
        pair.dead = true;
        return false;
    }
    // Destroyed by a handler but not yet disabled (that waits for the end of the frame): it
    // leaves the world now, so the pair ends here rather than a step later.
    if (!Alive(*a)) m_Owner.Retire(*pair.a);
    if (!pair.dead && !Alive(*b)) m_Owner.Retire(*pair.b);
    return !pair.dead;
}

void ContactTracker::Deliver(Kind kind, Pair& pair) {
    for (const std::uint8_t side : {kSideA, kSideB}) {
        if (!EnsureLive(pair)) return;
        if (kind == Kind::Enter) pair.entered |= side;
        DeliverSide(kind, pair, side);
    }
    // The last handler may have destroyed either object: the pair ends in this pass, not the next.
    EnsureLive(pair);
}

void ContactTracker::DeliverEnd(Pair& pair) {
    pair.dead = true;
    for (const std::uint8_t side : {kSideA, kSideB})
        if ((pair.entered & side) != 0) DeliverSide(Kind::Exit, pair, side);
}

void ContactTracker::DeliverSide(Kind kind, Pair& pair, std::uint8_t side) {
    ColliderEntry* const selfEntry = side == kSideA ? pair.a : pair.b;
    const std::uint32_t selfGen = side == kSideA ? pair.genA : pair.genB;
    ColliderEntry* const otherEntry = side == kSideA ? pair.b : pair.a;
    const std::uint32_t otherGen = side == kSideA ? pair.genB : pair.genA;
    Collider* self = ColliderOf(selfEntry, selfGen);
    if (self == nullptr || ColliderOf(otherEntry, otherGen) == nullptr) return;
    const GameObject& object = self->gameObject();
    if (!object.IsAlive()) return;
    if (kind == Kind::Stay &&
        std::none_of(object.Components().begin(), object.Components().end(),
                     [](const auto& c) { return c->IsAlive() && c->HandlesTriggerStay(); }))
        return;

    // A snapshot: handlers may add or destroy components of the object while it is walked.
    const std::size_t level = m_Depth;
    if (m_Scratch.size() <= level) m_Scratch.emplace_back().reserve(16);
    m_Scratch[level].clear();
    for (const auto& c : object.Components())
        if (c->IsAlive()) m_Scratch[level].emplace_back(c.get());
    ++m_Depth;
    const char* handler = kHandlerNames[static_cast<int>(kind)];
    for (std::size_t i = 0; i < m_Scratch[level].size(); ++i) {
        const Ref<Component> ref = m_Scratch[level][i];
        Component* c = ref.Get();
        if (c == nullptr || (kind == Kind::Stay && !c->HandlesTriggerStay())) continue;
        if (kind != Kind::Exit && pair.dead) break;
        // The other collider may have left the world (and gone) during an earlier handler.
        Collider* other = ColliderOf(otherEntry, otherGen);
        if (other == nullptr) break;
        try {
            switch (kind) {
                case Kind::Enter:
                    c->OnTriggerEnter(*other);
                    break;
                case Kind::Stay:
                    c->OnTriggerStay(*other);
                    break;
                case Kind::Exit:
                    c->OnTriggerExit(*other);
                    break;
            }
        } catch (const std::exception& e) {
            LogFailure(ref, handler, e.what());
        } catch (...) {
            LogFailure(ref, handler, nullptr);
        }
    }
    --m_Depth;
}

void ContactTracker::Forget(ColliderEntry& entry, bool deliver) {
    // By index and without erasing: handlers of the ends may forget other colliders meanwhile.
    for (std::size_t i = 0; i < m_Active.size(); ++i) {
        Pair& pair = m_Active[i];
        if (pair.dead || !Involves(pair, entry)) continue;
        if (deliver) {
            DeliverEnd(pair);
        } else {
            pair.dead = true;
        }
    }
    // Ends already due in the running pass are delivered now, while both colliders still exist.
    for (std::size_t i = 0; i < m_Ending.size(); ++i) {
        Pair& pair = m_Ending[i];
        if (pair.dead || !Involves(pair, entry)) continue;
        if (deliver) {
            DeliverEnd(pair);
        } else {
            pair.dead = true;
        }
    }
}

void ContactTracker::Clear() {
    m_Found.clear();
    m_Active.clear();
    m_Next.clear();
    m_Ending.clear();
    m_Events.clear();
}

std::size_t ContactTracker::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_Active.begin(), m_Active.end(), [](const Pair& p) { return !p.dead; }));
}

}  // namespace engine::detail
