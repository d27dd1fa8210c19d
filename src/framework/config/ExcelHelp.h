#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/config/ClassField.h"
#include "framework/config/ClassInfo.h"
#include "framework/config/ClassRegistry.h"
#include "framework/config/ExcelSheet.h"
#include "framework/config/ReflectionHelp.h"

// Spreadsheet sheets to records: row 0 names the fields (in lower case), every further row is one
// record. The record type's registration table lists its fields.
//
// Nothing (nullopt) for a missing sheet or a sheet with fewer than 2 rows. A file that cannot be
// read is logged as an error and reads as no sheets. A column the record has no field for, and a
// cell that does not convert to its field, throw engine::ArgumentError naming the sheet and cell.
class ExcelHelp {
public:
    // Every sheet of the file, each a table of rows and cells; the first row is data like any other.
    static std::vector<ExcelSheet> ReadExcel(const std::string& filePath);

    template <typename T>
    static std::optional<std::vector<std::unique_ptr<T>>> ConvertToClass(
        const std::vector<ExcelSheet>& sheets, int sheetIndex = 0) {
        return ClassRecords<T>(SheetAt(sheets, sheetIndex));
    }
    template <typename T>
    static std::optional<std::vector<std::unique_ptr<T>>> ConvertToClass(
        const std::vector<ExcelSheet>& sheets, std::string_view sheetName) {
        return ClassRecords<T>(SheetNamed(sheets, sheetName));
    }

    template <typename T>
    static std::optional<std::vector<T>> ConvertToStruct(const std::vector<ExcelSheet>& sheets,
                                                         int sheetIndex = 0) {
        return StructRecords<T>(SheetAt(sheets, sheetIndex));
    }
    template <typename T>
    static std::optional<std::vector<T>> ConvertToStruct(const std::vector<ExcelSheet>& sheets,
                                                         std::string_view sheetName) {
        return StructRecords<T>(SheetNamed(sheets, sheetName));
    }

    template <typename T>
    static std::optional<std::vector<std::unique_ptr<T>>> ExcelConvertToClass(const std::string& path,
                                                                              int sheetIndex = 0) {
        return ConvertToClass<T>(ReadExcel(path), sheetIndex);
    }
    template <typename T>
    static std::optional<std::vector<T>> ExcelConvertToStruct(const std::string& path, int sheetIndex = 0) {
        return ConvertToStruct<T>(ReadExcel(path), sheetIndex);
    }

    // Null when there is no such sheet.
    static const ExcelSheet* SheetAt(const std::vector<ExcelSheet>& sheets, int sheetIndex);
    static const ExcelSheet* SheetNamed(const std::vector<ExcelSheet>& sheets, std::string_view name);

private:
    template <typename T>
    static std::optional<std::vector<std::unique_ptr<T>>> ClassRecords(const ExcelSheet* sheet) {
        if (!HasRecords(sheet)) return std::nullopt;
        const ClassInfo& type = RecordType(std::type_index(typeid(T)), ReflectionHelp::TypeName<T>());
        const std::vector<const ClassField*> fields = HeaderFields(type, *sheet);
        std::vector<std::unique_ptr<T>> records;
        records.reserve(sheet->RowCount() - 1);
        for (std::size_t row = 1; row < sheet->RowCount(); ++row) {
            std::unique_ptr<T> record = ReflectionHelp::CreateInstance<T>(&type);
            FillRecord(record.get(), fields, *sheet, row);
            records.push_back(std::move(record));
        }
        return records;
    }

    template <typename T>
    static std::optional<std::vector<T>> StructRecords(const ExcelSheet* sheet) {
        if (!HasRecords(sheet)) return std::nullopt;
        const ClassInfo& type = RecordType(std::type_index(typeid(T)), ReflectionHelp::TypeName<T>());
        const std::vector<const ClassField*> fields = HeaderFields(type, *sheet);
        std::vector<T> records;
        records.reserve(sheet->RowCount() - 1);
        for (std::size_t row = 1; row < sheet->RowCount(); ++row) {
            T record{};
            FillRecord(&record, fields, *sheet, row);
            records.push_back(std::move(record));
        }
        return records;
    }

    static bool HasRecords(const ExcelSheet* sheet) { return sheet != nullptr && sheet->RowCount() >= 2; }
    // The registration of the record type; throws when it has none.
    static const ClassInfo& RecordType(std::type_index id, const std::string& name);
    // The field of each column, from the lower-cased header cells.
    static std::vector<const ClassField*> HeaderFields(const ClassInfo& type, const ExcelSheet& sheet);
    static void FillRecord(void* record, const std::vector<const ClassField*>& fields,
                           const ExcelSheet& sheet, std::size_t row);
};
