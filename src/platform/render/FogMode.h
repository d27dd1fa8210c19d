#pragma once

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

}  // namespace engine
