#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenPath.h"

namespace engine {

enum class TweenKind : std::uint8_t {
    Move,
    LocalMove,
    LocalMoveAxis,
    LocalScale,
    Rotate,
    LocalRotate,
    PunchPosition,
    PunchScale,
    PunchRotation,
    LocalPath,
    Float,
    Int,
    Vector,
    Color,
};

// One slot of the tween system's table. Slots are reused; the table's generations tell the tweens
// that lived in a slot apart, as they do for object references.
struct TweenData {
    using Getter = std::variant<std::monostate, std::function<float()>, std::function<int()>,
                                std::function<Vector3()>, std::function<engine::Color()>>;
    using Setter = std::variant<std::monostate, std::function<void(float)>, std::function<void(int)>,
                                std::function<void(Vector3)>, std::function<void(engine::Color)>>;

    bool started = false;  // start values read
    bool playing = true;
    bool unscaled = false;
    bool hasTarget = false;  // tied to an object (a transform tween always is)
    TweenKind kind = TweenKind::Float;
    Ease ease = Easing::Default;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: endless
    int axis = 0;
    int vibrato = 10;
    float elasticity = 1.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    float lookAhead = 0.0f;
    // Time advanced since the tween was made, delay included; double so that a long run of
    // 1/60 s frames lands on a duration exactly.
    double time = 0.0;
    std::int64_t completedCycles = 0;

    Ref<Transform> transform;
    Ref<Object> target;

    // Start and end values: x for scalars, xyz for vectors and Euler angles, xyzw for colours.
    // Rotations keep the start rotation itself and the short-way turn per axis in `span`.
    Vector4 from{0.0f};
    Vector4 to{0.0f};
    Vector4 span{0.0f};
    Quaternion startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int fromInt = 0;
    int toInt = 0;
    TweenPath path;

    Getter getter;
    Setter setter;
    // Set when a handle replaces a callback, so one replaced while it runs is not put back.
    static constexpr std::uint8_t kUpdateReplaced = 1;
    static constexpr std::uint8_t kStepCompleteReplaced = 2;
    std::uint8_t replaced = 0;

    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onKill;
};

}  // namespace engine
