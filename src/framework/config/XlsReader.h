#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/config/ExcelSheet.h"

// Reads the worksheets of a binary workbook of the older format (.xls, BIFF8 in a compound file):
// numbers, texts (shared or inline) and the cached results of formulas. TRUE and FALSE read as the
// numbers 1 and 0, error cells as their text ("#N/A"), and date cells as the serial numbers they
// hold, as the .xlsx reader gives them. Every length and sector number in the file is checked
// before it is used, so a damaged file ends in an error, never in a read outside the file.
class XlsReader {
public:
    // Every worksheet in workbook order. On failure returns false with a reason; `sheets` is then
    // left empty.
    static bool Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error);
    // The same for a file already in memory.
    static bool Parse(std::string_view bytes, std::vector<ExcelSheet>& sheets, std::string& error);
};
