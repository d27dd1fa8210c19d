#include "framework/config/ExcelHelp.h"

#include "framework/config/SpreadsheetReader.h"
#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"

namespace {

std::string ColumnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

std::string CellName(std::size_t row, std::size_t column) {
    return ColumnName(column) + std::to_string(row + 1);
}

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::vector<ExcelSheet> ExcelHelp::ReadExcel(const std::string& filePath) {
    std::vector<ExcelSheet> sheets;
    std::string error;
    bool missing = false;
    if (!SpreadsheetReader::Read(filePath, sheets, error, missing)) {
        // A missing file is a missing resource; anything else is a damaged one.
        Extend::Error(Extend::Colorful("ReadExcel: cannot read \"" + filePath + "\": " + error,
                                       missing ? "#FFEB04" : "#FF0000"));
    }
    return sheets;
}

const ExcelSheet* ExcelHelp::SheetAt(const std::vector<ExcelSheet>& sheets, int sheetIndex) {
    if (sheetIndex < 0 || static_cast<std::size_t>(sheetIndex) >= sheets.size()) return nullptr;
    return &sheets[static_cast<std::size_t>(sheetIndex)];
}

const ExcelSheet* ExcelHelp::SheetNamed(const std::vector<ExcelSheet>& sheets, std::string_view name) {
    for (const ExcelSheet& sheet : sheets)
        if (sheet.Name() == name) return &sheet;
    return nullptr;
}

const ClassInfo& ExcelHelp::RecordType(std::type_index id, const std::string& name) {
    const ClassInfo* type = ClassRegistry::Instance().Find(id);
    if (type == nullptr) throw engine::InvalidOperation("Record type " + name + " has no registration table");
    return *type;
}

std::vector<const ClassField*> ExcelHelp::HeaderFields(const ClassInfo& type, const ExcelSheet& sheet) {
    std::vector<const ClassField*> fields;
    fields.reserve(sheet.ColumnCount());
    for (std::size_t column = 0; column < sheet.ColumnCount(); ++column) {
        const std::string name = AsciiLower(sheet.Cell(0, column).ToText());
        const ClassField* field = type.FindField(name);
        if (field == nullptr) {
            throw engine::ArgumentError("Sheet \"" + sheet.Name() + "\" column " + ColumnName(column) + ": " +
                                        type.FullName() + " has no field \"" + name + "\"");
        }
        fields.push_back(field);
    }
    return fields;
}

void ExcelHelp::FillRecord(void* record, const std::vector<const ClassField*>& fields,
                           const ExcelSheet& sheet, std::size_t row) {
    for (std::size_t column = 0; column < fields.size(); ++column) {
        try {
            fields[column]->Assign(record, sheet.Cell(row, column));
        } catch (const engine::ArgumentError& e) {
            throw engine::ArgumentError("Sheet \"" + sheet.Name() + "\" cell " + CellName(row, column) +
                                        " (\"" + fields[column]->Name() + "\"): " + e.what());
        }
    }
}
