#include "bus/CarDeformer.h"

#include "platform/core/Fields.h"
#include "platform/render/CylindrifyDeformer.h"
#include "platform/render/SquashAndStretchDeformer.h"

namespace {
// A fuller bus is squashed shorter and rounded out; the two factors keep the look in proportion.
constexpr float kSquashPerDeform = -0.3f;
constexpr float kCylindrifyPerDeform = 0.6f;
}  // namespace

void CarDeformer::SetDeformValue(float value) {
    deformRange.SetValue(value);
    const float d = deformRange.value;
    if (auto* squash = squashAndStretch.Get()) squash->SetFactor(kSquashPerDeform * d);
    if (auto* round = cylindrify.Get()) round->SetFactor(kCylindrifyPerDeform * d);
}

CROWDBUS_REGISTER_COMPONENT(CarDeformer, CROWDBUS_FIELD(CarDeformer, squashAndStretch),
                            CROWDBUS_FIELD(CarDeformer, cylindrify), CROWDBUS_FIELD(CarDeformer, deformRange))
