#pragma once

#include <string>
#include <vector>

#include "framework/config/ExcelSheet.h"

// Reads a workbook of either format, told apart by the file's first bytes rather than its name:
// a compound file (.xls) goes to XlsReader, anything else to XlsxReader (a zip may carry a prefix).
class SpreadsheetReader {
public:
    // Every sheet in workbook order. On failure returns false with a reason; `sheets` is then left
    // empty. `missing` tells a file that is not there.
    static bool Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error,
                     bool& missing);
};
