#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "framework/config/CellValue.h"

// One sheet of a spreadsheet as a table of rows and cells, row 0 first. Only cells that hold a
// value are stored, so a stray far-away cell costs nothing for the cells in between.
class ExcelSheet {
public:
    explicit ExcelSheet(std::string name) : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }
    // Up to the last row / column that holds a value.
    std::size_t RowCount() const { return m_Rows.size(); }
    std::size_t ColumnCount() const { return m_ColumnCount; }
    // An empty value where the cell holds nothing.
    const CellValue& Cell(std::size_t row, std::size_t column) const;
    // An empty value clears the cell without growing the table.
    void SetCell(std::size_t row, std::size_t column, CellValue value);

private:
    struct Entry {
        std::size_t column;
        CellValue value;
    };

    std::string m_Name;
    std::vector<std::vector<Entry>> m_Rows;  // each sorted by column
    std::size_t m_ColumnCount = 0;
};
