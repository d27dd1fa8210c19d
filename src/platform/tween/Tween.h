#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenPath.h"

namespace engine {

class Transform;
struct TweenData;
enum class TweenKind : std::uint8_t;

enum class LoopType {
    Restart,  // every cycle runs from the start values to the target again
    Yoyo,     // every other cycle runs back from the target to the start values
};

namespace detail {

template <typename T>
concept AlphaReadable = requires(const T& t) {
    { t.Alpha() } -> std::convertible_to<float>;
} || requires(const T& t) {
    { t.alpha() } -> std::convertible_to<float>;
};

template <typename T>
concept ColorReadable = requires(const T& t) {
    { t.Color() } -> std::convertible_to<engine::Color>;
} || requires(const T& t) {
    { t.color() } -> std::convertible_to<engine::Color>;
};

// Canvas groups (an alpha) and images or labels (a colour) fade the same way.
template <typename T>
concept Fadable = std::derived_from<T, Object> &&
                  ((AlphaReadable<T> && requires(T& t, float a) { t.SetAlpha(a); }) ||
                   (ColorReadable<T> && requires(T& t, engine::Color c) { t.SetColor(c); }));

template <typename T>
concept Colorable =
    std::derived_from<T, Object> && ColorReadable<T> && requires(T& t, engine::Color c) { t.SetColor(c); };

template <typename T>
engine::Color ReadColor(const T& t) {
    if constexpr (requires { t.Color(); }) {
        return t.Color();
    } else {
        return t.color();
    }
}

template <typename T>
float ReadAlpha(const T& t) {
    if constexpr (requires { t.Alpha(); }) {
        return static_cast<float>(t.Alpha());
    } else if constexpr (requires { t.alpha(); }) {
        return static_cast<float>(t.alpha());
    } else {
        return ReadColor(t).a;
    }
}

template <typename T>
void WriteAlpha(T& t, float alpha) {
    if constexpr (requires { t.SetAlpha(alpha); }) {
        t.SetAlpha(alpha);
    } else {
        engine::Color c = ReadColor(t);
        c.a = alpha;
        t.SetColor(c);
    }
}

}  // namespace detail

// A handle to a running tween, and the functions that start tweens:
//
//   m_ScaleTween = engine::Tween::LocalScale(scaleTrans, target, 0.3f);
//   engine::Tween::LocalMoveZ(leftDoor, z + 0.6f, 0.3f).SetEase(engine::Ease::OutBack);
//   engine::Tween::Int(from, to, 0.5f, [&](int v) { ... }).OnComplete([&] { ... });
//   handle.Kill(/*complete=*/true);
//
// A handle is a {slot, generation} value like Ref: copy it freely. It reads inactive once its tween
// has completed or been killed, also after the slot went to a newer tween; every call on an inactive
// (or default-made) handle does nothing. Settings made by the chained calls apply to the tween the
// handle names and return the same handle.
//
// Timing: tweens advance in the engine's per-frame update, after the components' Update, on scaled
// game time unless SetUnscaledTime is set (time scale 0 holds them). A tween started before that
// phase advances in the same frame; one started by another tween's callback waits for the next
// frame. Start values (a transform's position, a getter's value) are read when the tween first
// advances after its delay, so a tween started during a running one starts from where that one got
// to. A tween reaches its target exactly when its duration has passed, not before. Every tween has
// the default ease (Easing::Default, OutQuad) until SetEase changes it.
//
// Targets: a tween on a transform, or one tied to an object with SetTarget, ends silently as soon
// as that object is destroyed: no value is written and no callback runs after that. Value tweens
// whose setters reach into a component should be tied to it.
//
// Callbacks run on the main thread inside the tween update (or inside Kill/Complete). They may
// start, kill or complete any tween, their own included. An exception thrown by a callback is
// logged and ends that tween without further callbacks.
class Tween {
public:
    // Accepts a Transform*, a Transform& or a Ref<Transform> wherever a tween takes a transform.
    struct TransformArg {
        TransformArg(Transform* target);             // NOLINT(google-explicit-constructor)
        TransformArg(Transform& target);             // NOLINT(google-explicit-constructor)
        TransformArg(const Ref<Transform>& target);  // NOLINT(google-explicit-constructor)
        Ref<Transform> ref;
    };

    Tween() = default;

    // ---- transforms ----
    static Tween Move(TransformArg target, const Vector3& to, float duration);  // world position
    static Tween LocalMove(TransformArg target, const Vector3& to, float duration);
    // One axis of the local position; the other two are left to whatever else moves them.
    static Tween LocalMoveX(TransformArg target, float to, float duration);
    static Tween LocalMoveY(TransformArg target, float to, float duration);
    static Tween LocalMoveZ(TransformArg target, float to, float duration);
    static Tween LocalScale(TransformArg target, const Vector3& to, float duration);
    static Tween LocalScale(TransformArg target, float uniform, float duration);
    // Euler angles in degrees; each axis turns the short way round.
    static Tween Rotate(TransformArg target, const Vector3& eulerDegrees, float duration);
    static Tween LocalRotate(TransformArg target, const Vector3& eulerDegrees, float duration);

    // Punches shake the local position, scale or rotation (degrees) out along `punch` and back,
    // vibrating `vibrato` times per second with a linearly decaying reach, and end exactly where
    // they started. `elasticity` (0..1) is how far each swing back passes the start, relative to
    // the swing out; 0 only ever moves towards `punch`.
    static Tween PunchPosition(TransformArg target, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    static Tween PunchScale(TransformArg target, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchRotation(TransformArg target, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);

    // Moves the local position from where it is through `points` (local space) at an even speed.
    // `resolution` is the number of samples per segment used to measure a curved path.
    static Tween LocalPath(TransformArg target, std::span<const Vector3> points, float duration,
                           PathType type = PathType::Linear, int resolution = 10);
    static Tween LocalPath(TransformArg target, std::initializer_list<Vector3> points, float duration,
                           PathType type = PathType::Linear, int resolution = 10);

    // ---- values ----
    // From a fixed start, handing every step's value to `onStep`...
    static Tween Float(float from, float to, float duration, std::function<void(float)> onStep);
    // ...or from a getter's value when the tween starts, writing through a setter.
    static Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to,
                       float duration);
    // Every step hands over the interpolated value rounded half to even; the last one is `to`.
    static Tween Int(int from, int to, float duration, std::function<void(int)> onStep);
    static Tween Int(std::function<int()> getter, std::function<void(int)> setter, int to, float duration);
    static Tween Vector(const Vector3& from, const Vector3& to, float duration,
                        std::function<void(Vector3)> onStep);
    static Tween Vector(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                        const Vector3& to, float duration);
    static Tween Color(const engine::Color& from, const engine::Color& to, float duration,
                       std::function<void(engine::Color)> onStep);
    static Tween Color(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                       const engine::Color& to, float duration);
    // An object with Color()/color() and SetColor, tied to it.
    template <detail::Colorable T>
    static Tween Color(T* target, const engine::Color& to, float duration);

    // Opacity through a setter, so any interface element can fade without this library knowing it...
    static Tween Fade(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration);
    // ...or an object with Alpha()/alpha() and SetAlpha (a canvas group), or with a colour (an
    // image), tied to it.
    template <detail::Fadable T>
    static Tween Fade(T* target, float to, float duration);

    // ---- settings (chainable) ----
    Tween SetEase(Ease ease) const;
    // Waits this long (in the tween's time) before reading its start values and moving.
    Tween SetDelay(float seconds) const;
    // `loops` cycles in all; -1 loops for ever. An endless tween never completes on its own.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Runs on real time, through pauses of the game's time scale.
    Tween SetUnscaledTime(bool unscaled = true) const;
    // Ties the tween to an object: it dies silently with it, and Kill(object) reaches it. An empty
    // or already destroyed target ends the tween at once.
    Tween SetTarget(const Ref<Object>& target) const;
    // Turns a path tween's +Z towards a point `lookAhead` (a fraction of the path's length) ahead of
    // it along the path.
    Tween SetLookAhead(float lookAhead) const;

    // ---- callbacks (chainable) ----
    // Once, when the tween completes (on its own, or by Complete/Kill(true)); replaces an earlier one.
    Tween OnComplete(std::function<void()> callback) const;
    // Adds a completion callback after the ones already set.
    Tween AddOnComplete(std::function<void()> callback) const;
    // After every step of the tween, once its value has been written.
    Tween OnUpdate(std::function<void()> callback) const;
    // Each time a loop cycle ends, the last one included.
    Tween OnStepComplete(std::function<void()> callback) const;
    // When the tween ends by completing or by a kill; not when its target died.
    Tween OnKill(std::function<void()> callback) const;

    // ---- control ----
    // Ends the tween where it is, or (complete) jumps to its end value first and runs OnComplete.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    // Active and not paused (waiting out a delay counts as playing).
    bool IsPlaying() const;
    // Seconds played since the delay ended, across loops; 0 for an inactive handle.
    float Elapsed() const;
    float Duration() const;
    int CompletedLoops() const;

    // Kills every tween of an object (its transform's tweens too, for a game object); returns how
    // many. With `complete`, each jumps to its end and runs OnComplete first.
    static int Kill(const Object* target, bool complete = false);
    template <typename T>
    static int Kill(const Ref<T>& target, bool complete = false) {
        return Kill(static_cast<const Object*>(target.Get()), complete);
    }
    static int KillAll(bool complete = false);

    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class TweenSystem;
    Tween(std::uint32_t slot, std::uint32_t generation, std::uint32_t epoch)
        : m_Slot(slot), m_Generation(generation), m_Epoch(epoch) {}

    TweenData* Data() const;
    template <typename Setup>
    static Tween Start(TweenKind kind, const Ref<Transform>* transform, float duration, Setup&& setup);
    static Tween MoveAxis(const TransformArg& target, int axis, float to, float duration);
    static Tween Punch(TweenKind kind, const TransformArg& target, const Vector3& punch, float duration,
                       int vibrato, float elasticity);

    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    std::uint32_t m_Epoch = 0;  // which tween system made it: handles never outlive their world
};

template <detail::Colorable T>
Tween Tween::Color(T* target, const engine::Color& to, float duration) {
    const Ref<T> ref(target);
    return Color(
               [ref] {
                   const T* t = ref.Get();
                   return t != nullptr ? detail::ReadColor(*t) : engine::Color{};
               },
               [ref](engine::Color c) {
                   if (T* t = ref.Get()) t->SetColor(c);
               },
               to, duration)
        .SetTarget(Ref<Object>(target));
}

template <detail::Fadable T>
Tween Tween::Fade(T* target, float to, float duration) {
    const Ref<T> ref(target);
    return Fade(
               [ref] {
                   const T* t = ref.Get();
                   return t != nullptr ? detail::ReadAlpha(*t) : 0.0f;
               },
               [ref](float alpha) {
                   if (T* t = ref.Get()) detail::WriteAlpha(*t, alpha);
               },
               to, duration)
        .SetTarget(Ref<Object>(target));
}

}  // namespace engine
