#include "fx/anim/AnimationCurve.h"

const engine::FieldList& AnimationCurve::Keyframe::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(Keyframe, time), CROWDBUS_FIELD(Keyframe, value),
                                          CROWDBUS_FIELD(Keyframe, inTangent),
                                          CROWDBUS_FIELD(Keyframe, outTangent)};
    return fields;
}

const engine::FieldList& AnimationCurve::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(AnimationCurve, keys)};
    return fields;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const Keyframe& a = keys[i];
        const Keyframe& b = keys[i + 1];
        if (time >= b.time) continue;
        if (time < a.time) break;  // keys out of order: hold the last value rather than guess
        const float span = b.time - a.time;
        const float s = (time - a.time) / span;
        const float s2 = s * s;
        const float s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
               (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
    }
    return keys.back().value;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve{{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve{{{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}}};
}
