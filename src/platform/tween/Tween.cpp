#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenData.h"
#include "platform/tween/TweenSystem.h"

namespace engine {

Tween::TransformArg::TransformArg(Transform* target) : ref(target) {}
Tween::TransformArg::TransformArg(Transform& target) : ref(&target) {}
Tween::TransformArg::TransformArg(const Ref<Transform>& target) : ref(target) {}

// ---- starting tweens ----

template <typename Setup>
Tween Tween::Start(TweenKind kind, const Ref<Transform>* transform, float duration, Setup&& setup) {
    if (transform != nullptr && !*transform) {
        Log::Warning("Tween skipped: its transform is missing or destroyed");
        return Tween{};
    }
    TweenSystem& system = TweenSystem::Current();
    const Tween handle = system.Create(kind, duration);
    TweenData& data = *system.Lookup(handle);
    if (transform != nullptr) data.transform = *transform;
    setup(data);
    return handle;
}

Tween Tween::Move(TransformArg target, const Vector3& to, float duration) {
    return Start(TweenKind::Move, &target.ref, duration, [&](TweenData& d) { d.to = Vector4(to, 0.0f); });
}

Tween Tween::LocalMove(TransformArg target, const Vector3& to, float duration) {
    return Start(TweenKind::LocalMove, &target.ref, duration,
                 [&](TweenData& d) { d.to = Vector4(to, 0.0f); });
}

Tween Tween::MoveAxis(const TransformArg& target, int axis, float to, float duration) {
    return Start(TweenKind::LocalMoveAxis, &target.ref, duration, [&](TweenData& d) {
        d.axis = axis;
        d.to.x = to;
    });
}

Tween Tween::LocalMoveX(TransformArg target, float to, float duration) {
    return MoveAxis(target, 0, to, duration);
}
Tween Tween::LocalMoveY(TransformArg target, float to, float duration) {
    return MoveAxis(target, 1, to, duration);
}
Tween Tween::LocalMoveZ(TransformArg target, float to, float duration) {
    return MoveAxis(target, 2, to, duration);
}

Tween Tween::LocalScale(TransformArg target, const Vector3& to, float duration) {
    return Start(TweenKind::LocalScale, &target.ref, duration,
                 [&](TweenData& d) { d.to = Vector4(to, 0.0f); });
}

Tween Tween::LocalScale(TransformArg target, float uniform, float duration) {
    return LocalScale(target, Vector3(uniform), duration);
}

Tween Tween::Rotate(TransformArg target, const Vector3& eulerDegrees, float duration) {
    return Start(TweenKind::Rotate, &target.ref, duration,
                 [&](TweenData& d) { d.to = Vector4(eulerDegrees, 0.0f); });
}

Tween Tween::LocalRotate(TransformArg target, const Vector3& eulerDegrees, float duration) {
    return Start(TweenKind::LocalRotate, &target.ref, duration,
                 [&](TweenData& d) { d.to = Vector4(eulerDegrees, 0.0f); });
}

Tween Tween::Punch(TweenKind kind, const TransformArg& target, const Vector3& punch, float duration,
                   int vibrato, float elasticity) {
    return Start(kind, &target.ref, duration, [&](TweenData& d) {
        d.to = Vector4(punch, 0.0f);
        d.vibrato = std::max(0, vibrato);
        d.elasticity = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    });
}

Tween Tween::PunchPosition(TransformArg target, const Vector3& punch, float duration, int vibrato,
                           float elasticity) {
    return Punch(TweenKind::PunchPosition, target, punch, duration, vibrato, elasticity);
}

Tween Tween::PunchScale(TransformArg target, const Vector3& punch, float duration, int vibrato,
                        float elasticity) {
    return Punch(TweenKind::PunchScale, target, punch, duration, vibrato, elasticity);
}

Tween Tween::PunchRotation(TransformArg target, const Vector3& punch, float duration, int vibrato,
                           float elasticity) {
    return Punch(TweenKind::PunchRotation, target, punch, duration, vibrato, elasticity);
}

Tween Tween::LocalPath(TransformArg target, std::span<const Vector3> points, float duration, PathType type,
                       int resolution) {
    return Start(TweenKind::LocalPath, &target.ref, duration, [&](TweenData& d) {
        TweenSystem::Current().LendPath(d.path);
        d.path.Prepare(points, type, resolution);
    });
}

Tween Tween::LocalPath(TransformArg target, std::initializer_list<Vector3> points, float duration,
                       PathType type, int resolution) {
    return LocalPath(target, std::span<const Vector3>(points.begin(), points.size()), duration, type,
                     resolution);
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onStep) {
    return Start(TweenKind::Float, nullptr, duration, [&](TweenData& d) {
        d.from.x = from;
        d.to.x = to;
        d.setter = std::move(onStep);
    });
}

Tween Tween::Float(std::function<float()> getter, std::function<void(float)> setter, float to,
                   float duration) {
    return Start(TweenKind::Float, nullptr, duration, [&](TweenData& d) {
        if (getter) d.getter = std::move(getter);
        d.setter = std::move(setter);
        d.to.x = to;
    });
}

Tween Tween::Int(int from, int to, float duration, std::function<void(int)> onStep) {
    return Start(TweenKind::Int, nullptr, duration, [&](TweenData& d) {
        d.fromInt = from;
        d.toInt = to;
        d.setter = std::move(onStep);
    });
}

Tween Tween::Int(std::function<int()> getter, std::function<void(int)> setter, int to, float duration) {
    return Start(TweenKind::Int, nullptr, duration, [&](TweenData& d) {
        if (getter) d.getter = std::move(getter);
        d.setter = std::move(setter);
        d.toInt = to;
    });
}

Tween Tween::Vector(const Vector3& from, const Vector3& to, float duration,
                    std::function<void(Vector3)> onStep) {
    return Start(TweenKind::Vector, nullptr, duration, [&](TweenData& d) {
        d.from = Vector4(from, 0.0f);
        d.to = Vector4(to, 0.0f);
        d.setter = std::move(onStep);
    });
}

Tween Tween::Vector(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& to,
                    float duration) {
    return Start(TweenKind::Vector, nullptr, duration, [&](TweenData& d) {
        if (getter) d.getter = std::move(getter);
        d.setter = std::move(setter);
        d.to = Vector4(to, 0.0f);
    });
}

Tween Tween::Color(const engine::Color& from, const engine::Color& to, float duration,
                   std::function<void(engine::Color)> onStep) {
    return Start(TweenKind::Color, nullptr, duration, [&](TweenData& d) {
        d.from = Vector4(from.r, from.g, from.b, from.a);
        d.to = Vector4(to.r, to.g, to.b, to.a);
        d.setter = std::move(onStep);
    });
}

Tween Tween::Color(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                   const engine::Color& to, float duration) {
    return Start(TweenKind::Color, nullptr, duration, [&](TweenData& d) {
        if (getter) d.getter = std::move(getter);
        d.setter = std::move(setter);
        d.to = Vector4(to.r, to.g, to.b, to.a);
    });
}

Tween Tween::Fade(std::function<float()> getter, std::function<void(float)> setter, float to,
                  float duration) {
    return Float(std::move(getter), std::move(setter), to, duration);
}

// ---- settings ----

TweenData* Tween::Data() const {
    TweenSystem* system = TweenSystem::Find();
    return system != nullptr ? system->Lookup(*this) : nullptr;
}

Tween Tween::SetEase(Ease ease) const {
    if (TweenData* d = Data()) d->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (TweenData* d = Data()) d->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (TweenData* d = Data()) {
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}

Tween Tween::SetUnscaledTime(bool unscaled) const {
    if (TweenData* d = Data()) d->unscaled = unscaled;
    return *this;
}

Tween Tween::SetTarget(const Ref<Object>& target) const {
    TweenData* d = Data();
    if (d == nullptr) return *this;
    d->target = target;
    d->hasTarget = true;
    // Tied to something already gone: it ends at once, as it would have on the next step.
    if (!target) TweenSystem::Find()->KillSlot(m_Slot, false);
    return *this;
}

Tween Tween::SetLookAhead(float lookAhead) const {
    if (TweenData* d = Data()) d->lookAhead = std::isfinite(lookAhead) ? std::max(0.0f, lookAhead) : 0.0f;
    return *this;
}

// ---- callbacks ----

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (TweenData* d = Data()) d->onComplete = std::move(callback);
    return *this;
}

Tween Tween::AddOnComplete(std::function<void()> callback) const {
    TweenData* d = Data();
    if (d == nullptr || !callback) return *this;
    if (!d->onComplete) {
        d->onComplete = std::move(callback);
    } else {
        d->onComplete = [first = std::move(d->onComplete), second = std::move(callback)] {
            first();
            second();
        };
    }
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
    if (TweenData* d = Data()) {
        d->onUpdate = std::move(callback);
        d->replaced |= TweenData::kUpdateReplaced;
    }
    return *this;
}

Tween Tween::OnStepComplete(std::function<void()> callback) const {
    if (TweenData* d = Data()) {
        d->onStepComplete = std::move(callback);
        d->replaced |= TweenData::kStepCompleteReplaced;
    }
    return *this;
}

Tween Tween::OnKill(std::function<void()> callback) const {
    if (TweenData* d = Data()) d->onKill = std::move(callback);
    return *this;
}

// ---- control ----

void Tween::Kill(bool complete) const {
    if (Data() == nullptr) return;
    TweenSystem::Find()->KillSlot(m_Slot, complete);
}

void Tween::Pause() const {
    if (TweenData* d = Data()) d->playing = false;
}

void Tween::Play() const {
    if (TweenData* d = Data()) d->playing = true;
}

bool Tween::IsActive() const {
    return Data() != nullptr;
}

bool Tween::IsPlaying() const {
    const TweenData* d = Data();
    return d != nullptr && d->playing;
}

float Tween::Elapsed() const {
    const TweenData* d = Data();
    return d != nullptr ? static_cast<float>(std::max(0.0, d->time - d->delay)) : 0.0f;
}

float Tween::Duration() const {
    const TweenData* d = Data();
    return d != nullptr ? d->duration : 0.0f;
}

int Tween::CompletedLoops() const {
    const TweenData* d = Data();
    return d != nullptr ? static_cast<int>(d->completedCycles) : 0;
}

int Tween::Kill(const Object* target, bool complete) {
    TweenSystem* system = TweenSystem::Find();
    return system != nullptr ? system->KillMatching(target, complete) : 0;
}

int Tween::KillAll(bool complete) {
    TweenSystem* system = TweenSystem::Find();
    return system != nullptr ? system->KillEvery(complete) : 0;
}

}  // namespace engine
