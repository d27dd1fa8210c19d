#pragma once

#include "platform/core/Fields.h"

// A float kept within [min, max], with a random pick between the bounds. Templates write it as
// {"min": 0, "max": 1, "value": 0}; a value read from content is taken as written.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    float value = 0.0f;

    float Value() const { return value; }
    // Below min stores min, above max stores max; NaN stores min so the range never holds a NaN.
    void SetValue(float v);
    // Uniform between min and max, both included (through engine::Random, so runs reproduce).
    float RandomValue() const;

    static const engine::FieldList& SerializedFields();
};
