#pragma once

#include <string>

namespace engine {

// The numbers a content field accepts, written beside the field in its table. Either end may be
// open: a road length is in (0, 10000], never 0.
struct NumberRange {
    double min = 0.0;
    double max = 0.0;
    bool minOpen = false;
    bool maxOpen = false;

    static constexpr NumberRange Closed(double low, double high) { return {low, high, false, false}; }
    static constexpr NumberRange AboveUpTo(double low, double high) { return {low, high, true, false}; }

    // NaN is outside every range.
    constexpr bool Contains(double v) const {
        const bool aboveMin = minOpen ? v > min : v >= min;
        const bool belowMax = maxOpen ? v < max : v <= max;
        return aboveMin && belowMax;
    }
    // "(0, 10000]"
    std::string Text() const;
};

// A number as an error message shows it: short, exponent for the absurd ones.
std::string NumberText(double v);

}  // namespace engine
