#include "fx/BezierTween.h"

#include "framework/pool/ObjectPool.h"
#include "framework/update/UpdateExtend.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"

void BezierTween::Wake() {
    MOLVE::Manager::UpdateExtend::Regist(this, MOLVE::Manager::UpdateMode::Update);
}

void BezierTween::Recycle() {
    MOLVE::Manager::UpdateExtend::Remove(this, MOLVE::Manager::UpdateMode::Update);
}

void BezierTween::Move(int i, const engine::Vector3& start, const engine::Vector3& mid,
                       const engine::Vector3& end, float accel, std::function<void()> arrived,
                       float duration) {
    onComplete = std::move(arrived);
    m_SharedArrival = nullptr;
    Launch(i, start, mid, end, accel, duration);
}

void BezierTween::MoveShared(int i, const engine::Vector3& start, const engine::Vector3& mid,
                             const engine::Vector3& end, float accel, SharedArrival sharedArrival,
                             float duration) {
    onComplete = nullptr;
    m_SharedArrival = std::move(sharedArrival);
    Launch(i, start, mid, end, accel, duration);
}

void BezierTween::Launch(int i, const engine::Vector3& start, const engine::Vector3& mid,
                         const engine::Vector3& end, float accel, float duration) {
    index = i;
    startPos = start;
    midPos = mid;
    target = end;
    accelerate = accel;
    tweenDuration = duration;
    gameObject().SetActive(true);
    transform().SetLocalScale(scale);
    transform().SetPosition(startPos);
    tweenTimer = 0;
    m_Landed = false;
}

engine::Vector3 BezierTween::GetBezierPos(float t, const engine::Vector3& start,
                                          const engine::Vector3& center, const engine::Vector3& end) {
    const float u = 1 - t;
    return u * u * start + 2 * t * u * center + t * t * end;
}

void BezierTween::GameUpdate() {
    if (m_Landed) return;
    if (tweenDuration <= 0) {
        // No time to fly: it arrives at once, or its caller would wait for ever.
        transform().SetPosition(target);
        Arrive();
        return;
    }
    if (tweenTimer == tweenDuration) return;
    transform().SetPosition(GetBezierPos(tweenTimer / tweenDuration, startPos, midPos, target));
    const float speed = accelerate == -1 ? 1 + 0.1f * static_cast<float>(index) : accelerate;
    tweenTimer = engine::Mathf::Clamp(tweenTimer + engine::Time::deltaTime() * speed, 0.0f, tweenDuration);
    if (tweenTimer != tweenDuration) return;
    Arrive();
}

void BezierTween::Arrive() {
    m_Landed = true;
    Korvane::Runner::AudioManager::PlayEffectIfLoaded(landSound);
    if (onComplete) onComplete();
    // Let go of the burst's action with this icon's flight; it may outlive this call only in
    // the other icons still on their way.
    if (const SharedArrival shared = std::move(m_SharedArrival); shared) shared();
    engine::Ref<BezierTween> self(this);
    engine::Tween::LocalScale(transform(), 0.0f, 0.3f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (BezierTween* icon = self.Get()) MOLVE::Manager::ObjectPool::Instance()->Destory(icon);
    });
}

CROWDBUS_REGISTER_COMPONENT(BezierTween, CROWDBUS_FIELD(BezierTween, landSound))
