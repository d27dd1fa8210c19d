#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"

namespace engine {
namespace {

std::uint32_t g_LastEpoch = 0;

// Frame deltas are floats: a sum of them may fall a hair short of a duration it should reach.
constexpr double kTimeEpsilon = 1e-6;

bool UsesTransform(TweenKind kind) {
    switch (kind) {
        case TweenKind::Float:
        case TweenKind::Int:
        case TweenKind::Vector:
        case TweenKind::Color:
            return false;
        default:
            return true;
    }
}

// Exact at both ends, unlike a + (b - a) * t.
float Mix(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}
Vector3 Mix(const Vector3& a, const Vector3& b, float t) {
    return a * (1.0f - t) + b * t;
}
Vector4 Mix(const Vector4& a, const Vector4& b, float t) {
    return a * (1.0f - t) + b * t;
}

float ShortWay(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Share of the punch vector reached at keyframe k of `segments`: out, back past the start by
// `elasticity`, out again... each swing shorter, and home at the last keyframe.
float PunchKeyframe(int k, int segments, float elasticity) {
    if (k <= 0 || k >= segments) return 0.0f;
    const float reach = static_cast<float>(segments - k) / static_cast<float>(segments - 1);
    return (k % 2 == 1) ? reach : -reach * elasticity;
}

Vector3 PunchOffset(const Vector3& punch, float progress, float duration, int vibrato, float elasticity) {
    if (!(progress > 0.0f) || progress >= 1.0f) return Vector3(0.0f);
    const int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    const float position = progress * static_cast<float>(segments);
    const int k = std::min(segments - 1, static_cast<int>(position));
    const float local = position - static_cast<float>(k);
    const float a = PunchKeyframe(k, segments, elasticity);
    const float b = PunchKeyframe(k + 1, segments, elasticity);
    const float blend = 0.5f * (1.0f - std::cos(Mathf::PI * local));
    return punch * (a + (b - a) * blend);
}

template <typename Fn, typename Value>
void Deliver(const TweenData::Setter& setter, const Value& value) {
    if (const Fn* fn = std::get_if<Fn>(&setter); fn != nullptr && *fn) (*fn)(value);
}

void LogCallbackFailure(const char* what) {
    Log::Error(std::string("Tween callback failed: ") + what);
}

// Runs a callback of a tween that has already ended; false when it threw.
bool InvokeEnded(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        LogCallbackFailure(e.what());
    } catch (...) {
        LogCallbackFailure("unknown exception");
    }
    return false;
}

}  // namespace

template <typename Fn>
bool TweenSystem::Invoke(std::uint32_t slot, std::uint32_t generation, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogCallbackFailure(e.what());
        if (IsCurrent(slot, generation)) End(slot);
        return false;
    } catch (...) {
        LogCallbackFailure("unknown exception");
        if (IsCurrent(slot, generation)) End(slot);
        return false;
    }
    return IsCurrent(slot, generation);
}

// Callbacks a handle may replace are moved out while they run, so replacing (or clearing) one from
// inside itself never destroys the code that is running.
bool TweenSystem::RunCallback(std::uint32_t slot, std::uint32_t generation,
                              std::function<void()> TweenData::*member, std::uint8_t replacedFlag) {
    TweenData& t = At(slot);
    std::function<void()> callback = std::move(t.*member);
    t.replaced &= static_cast<std::uint8_t>(~replacedFlag);
    const bool current = Invoke(slot, generation, callback);
    if (current && (t.replaced & replacedFlag) == 0) t.*member = std::move(callback);
    return current;
}

// One per world, in its service table: made on first use, stepped as one of its systems, and torn
// down with its services after every object has gone.
TweenSystem& TweenSystem::Current() {
    return CurrentSystem<TweenSystem>([] { return std::unique_ptr<TweenSystem>(new TweenSystem()); });
}

TweenSystem* TweenSystem::Find() {
    return FindService<TweenSystem>();
}

namespace {
// Paths running at once that the spare list holds without growing.
constexpr std::size_t kSparePaths = 256;
}  // namespace

TweenSystem::TweenSystem() : m_Slots(kInitialCapacity), m_Epoch(++g_LastEpoch) {
    if (m_Epoch == 0) m_Epoch = ++g_LastEpoch;
    m_Order.reserve(kInitialCapacity);
    m_Pending.reserve(Capacity());
    m_SparePaths.reserve(kSparePaths);
}

TweenSystem::~TweenSystem() = default;

TweenSystem::BusyScope::~BusyScope() {
    if (--owner.m_Busy == 0) owner.ReleasePending();
}

Tween TweenSystem::Create(TweenKind kind, float duration) {
    const SlotHandle handle = m_Slots.Insert();
    // Every slot can be ending at once; keep room so ending tweens never grows the list.
    if (m_Pending.capacity() < Capacity()) m_Pending.reserve(Capacity());
    TweenData& t = At(handle.slot);
    t.kind = kind;
    t.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    m_Order.push_back(handle);
    return Tween(handle.slot, handle.generation, m_Epoch);
}

TweenData* TweenSystem::Lookup(const Tween& handle) {
    if (handle.m_Epoch != m_Epoch) return nullptr;
    return m_Slots.Get(SlotHandle{handle.m_Slot, handle.m_Generation});
}

const TweenData* TweenSystem::Lookup(const Tween& handle) const {
    return const_cast<TweenSystem*>(this)->Lookup(handle);
}

// ---- the per-frame pass ----

void TweenSystem::OnUpdate(float deltaTime) {
    const float unscaled = Time::unscaledDeltaTime();
    {
        BusyScope busy(*this);
        // Tweens made by callbacks during the pass start with the next one.
        const std::size_t count = m_Order.size();
        for (std::size_t i = 0; i < count; ++i) {
            const SlotHandle entry = m_Order[i];
            if (!IsCurrent(entry.slot, entry.generation)) continue;
            Advance(entry.slot, At(entry.slot).unscaled ? unscaled : deltaTime);
        }
    }
    if (m_OrderHasStale) {
        std::erase_if(m_Order, [this](const SlotHandle& e) { return !m_Slots.Contains(e); });
        m_OrderHasStale = false;
    }
}

void TweenSystem::Advance(std::uint32_t slot, float deltaTime) {
    TweenData& t = At(slot);
    const std::uint32_t generation = GenerationOf(slot);
    if (!t.playing) return;
    if (TargetLost(t)) {
        End(slot);
        return;
    }
    if (!(deltaTime > 0.0f)) return;
    t.time += deltaTime;
    const double play = t.time - t.delay;
    if (play < 0.0) return;
    if (!t.started && !Begin(slot)) return;

    const double duration = t.duration;
    if (duration <= 0.0) {
        Finish(slot);
        return;
    }
    const double cycles = (play + kTimeEpsilon) / duration;
    if (t.loops >= 0 && cycles >= static_cast<double>(t.loops)) {
        Finish(slot);
        return;
    }
    const auto cycle = static_cast<std::int64_t>(std::floor(cycles));
    const double within = std::clamp((play - static_cast<double>(cycle) * duration) / duration, 0.0, 1.0);
    const bool backward = t.loopType == LoopType::Yoyo && cycle % 2 == 1;
    const auto progress = static_cast<float>(backward ? 1.0 - within : within);
    if (!Apply(slot, Easing::Evaluate(t.ease, progress), backward)) return;
    if (t.onUpdate && !RunCallback(slot, generation, &TweenData::onUpdate, TweenData::kUpdateReplaced))
        return;
    if (cycle > t.completedCycles) {
        t.completedCycles = cycle;
        if (t.onStepComplete)
            RunCallback(slot, generation, &TweenData::onStepComplete, TweenData::kStepCompleteReplaced);
    }
}

bool TweenSystem::Begin(std::uint32_t slot) {
    TweenData& t = At(slot);
    const std::uint32_t generation = GenerationOf(slot);
    t.started = true;
    if (UsesTransform(t.kind)) {
        Transform& tr = *t.transform.Get();
        switch (t.kind) {
            case TweenKind::Move:
                t.from = Vector4(tr.Position(), 0.0f);
                break;
            case TweenKind::LocalMove:
            case TweenKind::PunchPosition:
                t.from = Vector4(tr.LocalPosition(), 0.0f);
                break;
            case TweenKind::LocalMoveAxis:
                t.from.x = tr.LocalPosition()[t.axis];
                break;
            case TweenKind::LocalScale:
            case TweenKind::PunchScale:
                t.from = Vector4(tr.LocalScale(), 0.0f);
                break;
            case TweenKind::Rotate:
            case TweenKind::LocalRotate: {
                t.startRotation = t.kind == TweenKind::Rotate ? tr.Rotation() : tr.LocalRotation();
                const Vector3 start = Quat::EulerAngles(t.startRotation);
                t.from = Vector4(start, 0.0f);
                t.span = Vector4(ShortWay(t.to.x - start.x), ShortWay(t.to.y - start.y),
                                 ShortWay(t.to.z - start.z), 0.0f);
                break;
            }
            case TweenKind::PunchRotation:
                t.startRotation = tr.LocalRotation();
                break;
            case TweenKind::LocalPath:
                t.path.Begin(tr.LocalPosition());
                break;
            default:
                break;
        }
        return true;
    }
    return std::visit(
        [&](auto& getter) -> bool {
            using G = std::decay_t<decltype(getter)>;
            if constexpr (std::is_same_v<G, std::monostate>) {
                return true;
            } else {
                return Invoke(slot, generation, [&] {
                    const auto value = getter();
                    if constexpr (std::is_same_v<G, std::function<int()>>) {
                        t.fromInt = value;
                    } else if constexpr (std::is_same_v<G, std::function<float()>>) {
                        t.from.x = value;
                    } else if constexpr (std::is_same_v<G, std::function<Vector3()>>) {
                        t.from = Vector4(value, 0.0f);
                    } else {
                        t.from = Vector4(value.r, value.g, value.b, value.a);
                    }
                });
            }
        },
        t.getter);
}

bool TweenSystem::Apply(std::uint32_t slot, float eased, bool backward) {
    TweenData& t = At(slot);
    const std::uint32_t generation = GenerationOf(slot);
    Transform* tr = t.transform.Get();
    if (UsesTransform(t.kind) && tr == nullptr) {
        End(slot);
        return false;
    }
    switch (t.kind) {
        case TweenKind::Move:
            tr->SetPosition(Mix(Vector3(t.from), Vector3(t.to), eased));
            return true;
        case TweenKind::LocalMove:
            tr->SetLocalPosition(Mix(Vector3(t.from), Vector3(t.to), eased));
            return true;
        case TweenKind::LocalMoveAxis: {
            Vector3 p = tr->LocalPosition();
            p[t.axis] = Mix(t.from.x, t.to.x, eased);
            tr->SetLocalPosition(p);
            return true;
        }
        case TweenKind::LocalScale:
            tr->SetLocalScale(Mix(Vector3(t.from), Vector3(t.to), eased));
            return true;
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            Quaternion q;
            if (eased == 0.0f) {
                q = t.startRotation;
            } else if (eased == 1.0f) {
                q = Quat::Euler(Vector3(t.to));
            } else {
                q = Quat::Euler(Vector3(t.from) + Vector3(t.span) * eased);
            }
            if (t.kind == TweenKind::Rotate) {
                tr->SetRotation(q);
            } else {
                tr->SetLocalRotation(q);
            }
            return true;
        }
        case TweenKind::PunchPosition:
            tr->SetLocalPosition(Vector3(t.from) +
                                 PunchOffset(Vector3(t.to), eased, t.duration, t.vibrato, t.elasticity));
            return true;
        case TweenKind::PunchScale:
            tr->SetLocalScale(Vector3(t.from) +
                              PunchOffset(Vector3(t.to), eased, t.duration, t.vibrato, t.elasticity));
            return true;
        case TweenKind::PunchRotation: {
            const Vector3 offset = PunchOffset(Vector3(t.to), eased, t.duration, t.vibrato, t.elasticity);
            tr->SetLocalRotation(offset == Vector3(0.0f) ? t.startRotation
                                                         : t.startRotation * Quat::Euler(offset));
            return true;
        }
        case TweenKind::LocalPath: {
            const float at = std::clamp(eased, 0.0f, 1.0f);
            const Vector3 position = t.path.Evaluate(at);
            tr->SetLocalPosition(position);
            if (t.lookAhead > 0.0f) {
                const float ahead = backward ? -t.lookAhead : t.lookAhead;
                Vector3 direction = t.path.Evaluate(std::clamp(at + ahead, 0.0f, 1.0f)) - position;
                // At the far end nothing lies ahead: keep heading the way the path arrives.
                if (glm::length(direction) < 1e-6f)
                    direction = position - t.path.Evaluate(std::clamp(at - ahead, 0.0f, 1.0f));
                if (glm::length(direction) >= 1e-6f) tr->SetLocalRotation(Quat::LookRotation(direction));
            }
            return true;
        }
        case TweenKind::Float: {
            const float value = Mix(t.from.x, t.to.x, eased);
            return Invoke(slot, generation, [&] { Deliver<std::function<void(float)>>(t.setter, value); });
        }
        case TweenKind::Int: {
            int value;
            if (eased == 1.0f) {
                value = t.toInt;
            } else if (eased == 0.0f) {
                value = t.fromInt;
            } else {
                const double exact = t.fromInt + (static_cast<double>(t.toInt) - t.fromInt) * eased;
                value = Mathf::RoundToInt(static_cast<float>(exact));
            }
            return Invoke(slot, generation, [&] { Deliver<std::function<void(int)>>(t.setter, value); });
        }
        case TweenKind::Vector: {
            const Vector3 value = Mix(Vector3(t.from), Vector3(t.to), eased);
            return Invoke(slot, generation, [&] { Deliver<std::function<void(Vector3)>>(t.setter, value); });
        }
        case TweenKind::Color: {
            const Vector4 v = Mix(t.from, t.to, eased);
            const engine::Color value{v.x, v.y, v.z, v.w};
            return Invoke(slot, generation,
                          [&] { Deliver<std::function<void(engine::Color)>>(t.setter, value); });
        }
    }
    return true;
}

void TweenSystem::Finish(std::uint32_t slot) {
    TweenData& t = At(slot);
    const std::uint32_t generation = GenerationOf(slot);
    std::int64_t lastCycle = 0;
    if (t.loops > 0) {
        lastCycle = t.loops - 1;
    } else if (t.duration > 0.0f) {
        // An endless tween completed by hand ends its current cycle.
        const double play = std::max(0.0, t.time - t.delay);
        lastCycle = static_cast<std::int64_t>(std::floor((play + kTimeEpsilon) / t.duration));
    }
    const bool backward = t.loopType == LoopType::Yoyo && lastCycle % 2 == 1;
    if (!Apply(slot, backward ? 0.0f : 1.0f, backward)) return;
    t.completedCycles = lastCycle + 1;
    if (t.onUpdate && !RunCallback(slot, generation, &TweenData::onUpdate, TweenData::kUpdateReplaced))
        return;
    if (t.onStepComplete &&
        !RunCallback(slot, generation, &TweenData::onStepComplete, TweenData::kStepCompleteReplaced))
        return;
    End(slot);
    if (t.onComplete && !InvokeEnded(t.onComplete)) return;
    if (t.onKill) InvokeEnded(t.onKill);
}

void TweenSystem::KillSlot(std::uint32_t slot, bool complete) {
    BusyScope busy(*this);
    TweenData& t = At(slot);
    if (!m_Slots.IsLive(slot)) return;
    if (TargetLost(t)) {
        End(slot);
        return;
    }
    if (!complete) {
        End(slot);
        if (t.onKill) InvokeEnded(t.onKill);
        return;
    }
    if (!t.started && !Begin(slot)) return;
    Finish(slot);
}

int TweenSystem::KillMatching(const Object* target, bool complete) {
    if (target == nullptr) return 0;
    const auto* object = dynamic_cast<const GameObject*>(target);
    BusyScope busy(*this);
    int killed = 0;
    const std::size_t count = m_Order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SlotHandle entry = m_Order[i];
        if (!IsCurrent(entry.slot, entry.generation)) continue;
        const TweenData& t = At(entry.slot);
        const Transform* tr = t.transform.Get();
        const Object* linked = t.target.Get();
        bool match = tr == target || linked == target;
        if (!match && object != nullptr) {
            const auto* component = dynamic_cast<const Component*>(linked);
            match = (tr != nullptr && &tr->gameObject() == object) ||
                    (component != nullptr && &component->gameObject() == object);
        }
        if (!match) continue;
        KillSlot(entry.slot, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::KillEvery(bool complete) {
    BusyScope busy(*this);
    int killed = 0;
    const std::size_t count = m_Order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SlotHandle entry = m_Order[i];
        if (!IsCurrent(entry.slot, entry.generation)) continue;
        KillSlot(entry.slot, complete);
        ++killed;
    }
    return killed;
}

bool TweenSystem::TargetLost(const TweenData& tween) const {
    if (UsesTransform(tween.kind) && !tween.transform) return true;
    return tween.hasTarget && !tween.target;
}

void TweenSystem::End(std::uint32_t slot) {
    if (!m_Slots.IsLive(slot)) return;
    m_Slots.Retire(slot);
    m_OrderHasStale = true;
    m_Pending.push_back(slot);
}

void TweenSystem::Release(std::uint32_t slot) {
    TweenData& t = At(slot);
    TweenPath path = std::move(t.path);
    path.Clear();
    t = TweenData{};
    if (path.HasStorage()) {
        m_SparePaths.push_back(std::move(path));
    } else {
        t.path = std::move(path);
    }
    m_Slots.Free(slot);
}

void TweenSystem::LendPath(TweenPath& path) {
    if (path.HasStorage() || m_SparePaths.empty()) return;
    path = std::move(m_SparePaths.back());
    m_SparePaths.pop_back();
}

void TweenSystem::ReleasePending() {
    // Releasing destroys callbacks, whose captures may in turn end more tweens.
    while (!m_Pending.empty()) {
        const std::uint32_t slot = m_Pending.back();
        m_Pending.pop_back();
        Release(slot);
    }
}

}  // namespace engine
