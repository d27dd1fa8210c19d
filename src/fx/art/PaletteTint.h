#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

// Gives the mesh renderer on its object one colour of `palette` (its own material copy), picked
// from the object's identity rather than the game's random numbers, so a crowd is many-coloured
// and seeded runs play exactly as before. Copies keep instanced drawing: colour rides per instance.
//   {"type": "PaletteTint", "palette": ["#4FA3E0", "#FF7B54", ...]}
class PaletteTint final : public engine::Component {
public:
    std::vector<engine::Color> palette;

    void Awake() override;
    // The palette index for an object identity; spreads neighbouring identities apart.
    static std::size_t Pick(std::uint64_t identity, std::size_t count);
};
