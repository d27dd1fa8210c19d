#include "framework/config/FloatRange.h"

#include <cmath>

#include "platform/core/Random.h"

void FloatRange::SetValue(float v) {
    if (std::isnan(v) || v < min) {
        value = min;
        return;
    }
    value = v > max ? max : v;
}

float FloatRange::RandomValue() const {
    return engine::Random::Range(min, max);
}

const engine::FieldList& FloatRange::SerializedFields() {
    static const engine::FieldList fields{
        CROWDBUS_FIELD(FloatRange, min),
        CROWDBUS_FIELD(FloatRange, max),
        CROWDBUS_FIELD(FloatRange, value),
    };
    return fields;
}
