#pragma once

#include <string>
#include <vector>

#include "framework/config/ExcelSheet.h"

// Reads the sheets of a binary workbook of the older format (.xls, BIFF5 and BIFF8) through
// libfreexl: texts, numbers, and dates and times as the library's "YYYY-MM-DD HH:MM:SS" texts.
// The format keeps no booleans apart from numbers, so TRUE and FALSE read as 1 and 0.
class XlsReader {
public:
    // Every sheet in workbook order. On failure returns false with a reason; `sheets` is then
    // left empty.
    static bool Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error);
};
