#pragma once

#include "platform/core/Fields.h"

namespace engine {

// An axis of a mesh's own space; a body's forward is Z.
enum class DeformAxis { X = 0, Y = 1, Z = 2 };

}  // namespace engine

CROWDBUS_ENUM(engine::DeformAxis, {"X", engine::DeformAxis::X}, {"Y", engine::DeformAxis::Y},
              {"Z", engine::DeformAxis::Z})
