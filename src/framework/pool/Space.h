#pragma once

namespace MOLVE::Manager {

// Whether a placement is meant in world terms or relative to the parent.
enum class Space { World = 0, Self = 1 };

}  // namespace MOLVE::Manager
