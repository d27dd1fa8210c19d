#pragma once

namespace engine {

// The shape of a tween's progress over its duration. Back and elastic shapes leave [0, 1] on the
// way (an overshoot or a wind-up) and every shape starts at exactly 0 and ends at exactly 1.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace Easing {

// The game's default ease: every new tween starts with it unless SetEase says otherwise.
inline constexpr Ease Default = Ease::OutQuad;

// Eased progress for t in [0, 1]; t is clamped, so 0 and 1 are returned exactly at the ends.
float Evaluate(Ease ease, float t);

}  // namespace Easing

}  // namespace engine
