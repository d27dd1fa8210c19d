#pragma once

#include <vector>

#include "platform/core/Fields.h"

// A designer's curve: keys of (time, value) joined by cubic Hermite segments, each key with the
// slopes the curve arrives and leaves with. Before the first key and after the last the curve holds
// the end values, so a caller may step a little past its range without the value running off.
//
// Content: {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1}]}
// Keys are expected in rising time; an empty curve is 0 everywhere.
struct AnimationCurve {
    struct Keyframe {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
        static const engine::FieldList& SerializedFields();
    };

    std::vector<Keyframe> keys;

    float Evaluate(float time) const;

    // A straight line between two keys.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both keys: a smooth start and a smooth landing.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    static const engine::FieldList& SerializedFields();
};
