#pragma once

#include <cstdint>

namespace Korvane::Runner {

// The end marker a level places at its length. The level builder only has it lay out its row of
// end stations; the marker itself lives with the bus's stops, above the runner.
class ILevelEnd {
public:
    virtual ~ILevelEnd() = default;
    virtual void CreateStations(std::int32_t count) = 0;

protected:
    ILevelEnd() = default;
    ILevelEnd(const ILevelEnd&) = default;
    ILevelEnd& operator=(const ILevelEnd&) = default;
};

}  // namespace Korvane::Runner
