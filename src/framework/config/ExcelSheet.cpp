#include "framework/config/ExcelSheet.h"

#include <algorithm>
#include <utility>

namespace {

const CellValue kEmpty;

}  // namespace

const CellValue& ExcelSheet::Cell(std::size_t row, std::size_t column) const {
    if (row >= m_Rows.size()) return kEmpty;
    const auto& cells = m_Rows[row];
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Entry& entry, std::size_t c) { return entry.column < c; });
    return it != cells.end() && it->column == column ? it->value : kEmpty;
}

void ExcelSheet::SetCell(std::size_t row, std::size_t column, CellValue value) {
    if (value.IsEmpty()) {
        if (row >= m_Rows.size()) return;
        auto& cells = m_Rows[row];
        const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const Entry& entry, std::size_t c) { return entry.column < c; });
        if (it == cells.end() || it->column != column) return;
        cells.erase(it);
        // Keep the counts meaning "up to the last value".
        while (!m_Rows.empty() && m_Rows.back().empty()) m_Rows.pop_back();
        m_ColumnCount = 0;
        for (const auto& r : m_Rows)
            if (!r.empty()) m_ColumnCount = std::max(m_ColumnCount, r.back().column + 1);
        return;
    }
    if (row >= m_Rows.size()) m_Rows.resize(row + 1);
    auto& cells = m_Rows[row];
    // Cells usually arrive left to right.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back({column, std::move(value)});
    } else {
        const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const Entry& entry, std::size_t c) { return entry.column < c; });
        if (it != cells.end() && it->column == column) {
            it->value = std::move(value);
        } else {
            cells.insert(it, {column, std::move(value)});
        }
    }
    m_ColumnCount = std::max(m_ColumnCount, column + 1);
}
