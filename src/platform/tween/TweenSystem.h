#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/SlotMap.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenData.h"

namespace engine {

// Runs every tween of the current World: made and attached to the world on first use, stepped in
// the engine's per-frame phase, and gone with the world (its tweens with it).
//
// Tweens live in a slot map made of fixed blocks, so a tween's record never moves while one of
// its callbacks runs. Ended slots are handed back once no callback is running and reused newest
// first. Room for kInitialCapacity tweens is made up front; past that the table grows by a block,
// once. Stepping allocates nothing.
class TweenSystem final : public EngineSystem {
public:
    static constexpr std::size_t kBlockSize = 256;
    static constexpr std::size_t kInitialCapacity = 1024;

    // The current World's tween system, made on first use. Throws when no World exists.
    static TweenSystem& Current();
    // The current World's tween system if one was made, else null.
    static TweenSystem* Find();

    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void OnUpdate(float deltaTime) override;

    std::size_t ActiveCount() const { return m_Slots.LiveCount(); }
    // Slots held, live or free: bounded by the most tweens alive at once.
    std::size_t Capacity() const { return m_Slots.Capacity(); }

private:
    friend class Tween;

    TweenSystem();

    // Tween handles come back here.
    Tween Create(TweenKind kind, float duration);
    TweenData* Lookup(const Tween& handle);
    const TweenData* Lookup(const Tween& handle) const;
    void KillSlot(std::uint32_t slot, bool complete);
    int KillMatching(const Object* target, bool complete);
    int KillEvery(bool complete);

    TweenData& At(std::uint32_t slot) { return m_Slots[slot]; }
    std::uint32_t GenerationOf(std::uint32_t slot) const { return m_Slots.Generation(slot); }

    void Advance(std::uint32_t slot, float deltaTime);
    bool Begin(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    // Writes the value for eased progress `eased` (0 start, 1 target). `backward` is the direction
    // of travel, for a path's look-ahead.
    bool Apply(std::uint32_t slot, float eased, bool backward);
    bool TargetLost(const TweenData& tween) const;
    // Ends the tween: its handles read inactive at once; its slot is freed once no callback runs.
    void End(std::uint32_t slot);
    void Release(std::uint32_t slot);
    // Gives a path tween's empty tables the storage of an ended path's, when one is spare.
    void LendPath(TweenPath& path);
    void ReleasePending();
    // Runs a callback; a throw is logged and ends the tween. False when the tween is no longer the
    // one `generation` names afterwards.
    template <typename Fn>
    bool Invoke(std::uint32_t slot, std::uint32_t generation, Fn&& fn);
    bool RunCallback(std::uint32_t slot, std::uint32_t generation, std::function<void()> TweenData::*member,
                     std::uint8_t replacedFlag);
    bool IsCurrent(std::uint32_t slot, std::uint32_t generation) const {
        return m_Slots.Contains(SlotHandle{slot, generation});
    }

    // RAII depth of callbacks on the stack; slots ended meanwhile are freed when it drops to 0.
    struct BusyScope {
        explicit BusyScope(TweenSystem& system) : owner(system) { ++owner.m_Busy; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        TweenSystem& owner;
    };

    SlotMap<TweenData, kBlockSize> m_Slots;
    std::vector<std::uint32_t> m_Pending;  // ended while a callback ran
    std::vector<SlotHandle> m_Order;       // creation order; stale entries dropped after each pass
    // Tables of ended paths: path tweens take them over, so storage follows the paths rather than
    // the slots (of which any may run a path for the first time).
    std::vector<TweenPath> m_SparePaths;
    std::uint32_t m_Epoch = 0;
    int m_Busy = 0;
    bool m_OrderHasStale = false;
};

}  // namespace engine
