#pragma once

#include "platform/core/Fields.h"

namespace engine {

// The shapes Primitives can build; see MeshFilter for how content names them.
enum class PrimitiveType { None, Box, RoundedBox, Plane, Quad, Cylinder, Cone, Sphere, IcoSphere, Capsule };

}  // namespace engine

CROWDBUS_ENUM(engine::PrimitiveType, {"None", engine::PrimitiveType::None},
              {"Box", engine::PrimitiveType::Box}, {"RoundedBox", engine::PrimitiveType::RoundedBox},
              {"Plane", engine::PrimitiveType::Plane}, {"Quad", engine::PrimitiveType::Quad},
              {"Cylinder", engine::PrimitiveType::Cylinder}, {"Cone", engine::PrimitiveType::Cone},
              {"Sphere", engine::PrimitiveType::Sphere}, {"IcoSphere", engine::PrimitiveType::IcoSphere},
              {"Capsule", engine::PrimitiveType::Capsule})
