#pragma once

#include <functional>
#include <memory>

#include "flow/audio/AudioManager.h"
#include "framework/pool/IPool.h"
#include "framework/update/IUpdate.h"
#include "platform/core/Component.h"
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
    // The same flight, reporting to an arrival action the icons of one burst share: handing it
    // to each icon copies a pointer, where an action of its own per icon would take a heap block.
    void Move(int index, const engine::Vector3& startPos, const engine::Vector3& midPos,
              const engine::Vector3& target, float accelerate,
              std::shared_ptr<const std::function<void()>> sharedArrival, float tweenDuration);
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

    std::shared_ptr<const std::function<void()>> m_SharedArrival;

    // Until the first Move there is no flight; after the arrival it is over, whatever its length.
    bool m_Landed = true;
};
