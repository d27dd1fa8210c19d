#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace config_test {

// Writes small .xlsx packages as a spreadsheet program would: a workbook with its relationships,
// shared strings and one XML part per sheet. Parts can be replaced or dropped to make damaged files.
class XlsxFixture {
public:
    struct Cell {
        enum class Kind { Shared, Inline, Number, Boolean, FormulaText, Valueless, Skip };
        Kind kind;
        std::string text;
        double number = 0.0;
        bool boolean = false;
    };

    static Cell S(std::string text) { return {Cell::Kind::Shared, std::move(text)}; }
    static Cell Inline(std::string text) { return {Cell::Kind::Inline, std::move(text)}; }
    static Cell N(double number) { return {Cell::Kind::Number, {}, number}; }
    static Cell B(bool value) { return {Cell::Kind::Boolean, {}, 0.0, value}; }
    // A formula cell with its cached text result.
    static Cell Formula(std::string cached) { return {Cell::Kind::FormulaText, std::move(cached)}; }
    // A styled cell with no value (<c r="B2" s="1"/>).
    static Cell Valueless() { return {Cell::Kind::Valueless, {}}; }
    // No element at all for this column.
    static Cell Skip() { return {Cell::Kind::Skip, {}}; }

    XlsxFixture& Sheet(std::string name);
    XlsxFixture& Row(std::vector<Cell> cells);
    // Rows written without r attributes on <row> and <c>.
    XlsxFixture& WithoutReferences();
    // Replaces (or adds) a part's bytes, or leaves a part out.
    XlsxFixture& Part(const std::string& name, std::string bytes);
    XlsxFixture& Drop(const std::string& name);

    // The package's parts, entry name -> bytes.
    std::map<std::string, std::string> Parts() const;
    // Writes the package; fails the current test when libzip cannot.
    void Write(const std::string& path) const;

private:
    struct SheetData {
        std::string name;
        std::vector<std::vector<Cell>> rows;
    };

    std::vector<SheetData> m_Sheets;
    std::map<std::string, std::string> m_Overrides;
    std::vector<std::string> m_Dropped;
    bool m_References = true;
};

}  // namespace config_test
