#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/config/ExcelSheet.h"

// Reads the sheets of an Office Open XML workbook (.xlsx): shared and inline strings, numbers,
// booleans, and the cached results of formulas. Styles are not read, so dates come as their
// serial numbers.
class XlsxReader {
public:
    // Larger parts are refused rather than inflated into memory.
    static constexpr std::size_t kMaxPartBytes = 64u << 20;
    static constexpr std::size_t kMaxRows = 1u << 20;
    static constexpr std::size_t kMaxColumns = 1u << 14;

    // Every sheet in workbook order. On failure returns false with a reason naming the part and
    // the place inside it; `sheets` is then left empty. `missing` tells a file that is not there.
    static bool Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error,
                     bool& missing);
};
