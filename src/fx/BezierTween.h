#pragma once

#include <functional>

#include "flow/audio/AudioManager.h"
#include "framework/pool/IPool.h"
#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"

// One flying reward icon: a quadratic Bézier flight to its target, then a shrink back into the pool.
class BezierTween final : public engine::Component,
                          public MOLVE::Manager::IPool,
                          public MOLVE::Manager::IUpdate {
public:
    float tweenTimer = 0;
    float tweenDuration = 1;
    engine::Vector3 startPos{0, 0, 0};
    engine::Vector3 midPos{0, 0, 0};
    engine::Vector3 target{0, 0, 0};
    int index = 0;
    std::function<void()> onComplete;
    float accelerate = -1;
    engine::Vector3 scale{1, 1, 1};
    // Played as the icon lands (a coin's clink); the audio manager's spacing keeps a burst tidy.
    Korvane::Runner::SoundID landSound = Korvane::Runner::SoundID::None;

    void Wake() override;
    void Recycle() override;
    void GameUpdate() override;
    void Move(int index, const engine::Vector3& startPos, const engine::Vector3& midPos,
              const engine::Vector3& target, float accelerate, std::function<void()> onComplete,
              float tweenDuration);
    // A small handle on an arrival action kept elsewhere (the icons of one burst share one): it
    // lives in the icon itself, where a copy of the action per icon would take heap blocks.
    using SharedArrival = engine::InplaceFunction<void(), 32>;
    // The same flight, reporting to such a handle; the icon lets go of it once it has landed.
    void MoveShared(int index, const engine::Vector3& startPos, const engine::Vector3& midPos,
                    const engine::Vector3& target, float accelerate, SharedArrival sharedArrival,
                    float tweenDuration);
    // Between its Move and its arrival.
    bool Flying() const { return !m_Landed; }
    static engine::Vector3 GetBezierPos(float t, const engine::Vector3& start, const engine::Vector3& center,
                                        const engine::Vector3& end);

protected:
    void Awake() override { scale = transform().LocalScale(); }

private:
    void Arrive();
    void Launch(int index, const engine::Vector3& startPos, const engine::Vector3& midPos,
                const engine::Vector3& target, float accelerate, float tweenDuration);

    SharedArrival m_SharedArrival;

    // Until the first Move there is no flight; after the arrival it is over, whatever its length.
    bool m_Landed = true;
};
