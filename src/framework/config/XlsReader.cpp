#include "framework/config/XlsReader.h"

#include <freexl.h>

#include <cmath>
#include <memory>
#include <new>
#include <string_view>

namespace {

struct WorkbookCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using Workbook = std::unique_ptr<const void, WorkbookCloser>;

std::string_view ErrorText(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return "cannot be opened";
        case FREEXL_INSUFFICIENT_MEMORY:
            return "out of memory";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_CFBF_INVALID_SECTOR_SIZE:
            return "bad compound file header";
        case FREEXL_CFBF_READ_ERROR:
        case FREEXL_CFBF_SEEK_ERROR:
            return "cut short or damaged";
        case FREEXL_CFBF_EMPTY_FAT_CHAIN:
        case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
            return "bad sector table";
        case FREEXL_BIFF_INVALID_BOF:
            return "bad record";
        case FREEXL_BIFF_INVALID_SST:
        case FREEXL_BIFF_ILLEGAL_SST_INDEX:
            return "bad shared string table";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return "no workbook stream";
        case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
            return "bad sheet index";
        case FREEXL_INVALID_CHARACTER:
            return "text not in its declared code page";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "unsupported code page";
        default:
            return "unreadable";
    }
}

std::string Failure(std::string_view what, int code) {
    return std::string(what) + " (" + std::string(ErrorText(code)) + ", code " + std::to_string(code) + ")";
}

// False for a number that is not finite, which no spreadsheet program writes.
bool ReadCell(const FreeXL_CellValue& cell, CellValue& value) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            value = CellValue::Number(cell.value.int_value);
            return true;
        case FREEXL_CELL_DOUBLE:
            if (!std::isfinite(cell.value.double_value)) return false;
            value = CellValue::Number(cell.value.double_value);
            return true;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (cell.value.text_value != nullptr) value = CellValue::Text(cell.value.text_value);
            return true;
        default:
            return true;
    }
}

bool ReadSheet(const void* workbook, unsigned short index, std::vector<ExcelSheet>& sheets,
               std::string& error) {
    const std::string where = "sheet " + std::to_string(index + 1);
    const char* name = nullptr;
    if (const int code = freexl_get_worksheet_name(workbook, index, &name); code != FREEXL_OK) {
        error = Failure(where + ": no name", code);
        return false;
    }
    if (const int code = freexl_select_active_worksheet(workbook, index); code != FREEXL_OK) {
        error = Failure(where + ": cannot be selected", code);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (const int code = freexl_worksheet_dimensions(workbook, &rows, &columns); code != FREEXL_OK) {
        error = Failure(where + ": no dimensions", code);
        return false;
    }
    ExcelSheet sheet(name != nullptr ? name : "");
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            const auto cellName = [&] {
                return where + " row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
            };
            FreeXL_CellValue cell{};
            if (const int code = freexl_get_cell_value(workbook, row, column, &cell); code != FREEXL_OK) {
                error = Failure(cellName() + ": cannot be read", code);
                return false;
            }
            CellValue value;
            if (!ReadCell(cell, value)) {
                error = cellName() + " holds a number that is not finite";
                return false;
            }
            if (!value.IsEmpty()) sheet.SetCell(row, column, std::move(value));
        }
    }
    sheets.push_back(std::move(sheet));
    return true;
}

bool ReadWorkbook(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error) {
    const void* handle = nullptr;
    const int opened = freexl_open(path.c_str(), &handle);
    // The library may hand back a half-built workbook with its error; it is closed either way.
    Workbook workbook(handle);
    if (opened != FREEXL_OK) {
        error = Failure("not a readable .xls workbook", opened);
        return false;
    }
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED) {
        error = "the workbook is protected by a password";
        return false;
    }
    unsigned int count = 0;
    if (const int code = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count); code != FREEXL_OK) {
        error = Failure("no sheet list", code);
        return false;
    }
    // Every workbook a program writes has a sheet; the library reports a stream it could not make
    // sense of as a workbook without any.
    if (count == 0) {
        error = "no worksheet in the workbook stream (damaged?)";
        return false;
    }
    // Sheet indices are 16-bit in the library's interface.
    if (count > 0xFFFFu) {
        error = "more sheets (" + std::to_string(count) + ") than the format holds";
        return false;
    }
    for (unsigned int index = 0; index < count; ++index)
        if (!ReadSheet(handle, static_cast<unsigned short>(index), sheets, error)) return false;
    return true;
}

}  // namespace

bool XlsReader::Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error) {
    sheets.clear();
    error.clear();
    try {
        if (ReadWorkbook(path, sheets, error)) return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    sheets.clear();
    return false;
}
