// Workbooks read by the spreadsheet readers and turned into records.
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "framework/config/ClassTable.h"
#include "framework/config/ExcelHelp.h"
#include "framework/config/SpreadsheetReader.h"
#include "framework/config/XlsxReader.h"
#include "platform/core/Errors.h"

namespace fuzz {
// A record with a field of each kind a sheet converts to.
struct SheetRecord {
    int id = 0;
    std::string name;
    float weight = 0;
    bool rare = false;
};
}  // namespace fuzz

CROWDBUS_CLASS_TABLE(fuzz::SheetRecord) {
    using fuzz::SheetRecord;
    table.Field("id", &SheetRecord::id)
        .Field("name", &SheetRecord::name)
        .Field("weight", &SheetRecord::weight)
        .Field("rare", &SheetRecord::rare);
}

namespace fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxParts = 64;

// "@@name\n<bytes>\n@@name\n<bytes>..." -> a zip holding those parts.
bool PackParts(const std::string& input, const fs::path& file) {
    Remove(file);
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) return false;
    // The parts' bytes must live until the archive is written.
    std::vector<std::string> contents;
    contents.reserve(kMaxParts);
    std::size_t at = 0;
    while (at < input.size() && contents.size() < kMaxParts) {
        const std::size_t nameEnd = input.find('\n', at);
        if (nameEnd == std::string::npos) break;
        const std::size_t next = std::min(input.find("\n@@", nameEnd), input.size());
        const std::string name = input.substr(at + 2, nameEnd - at - 2);
        const std::string& content = contents.emplace_back(input.substr(nameEnd + 1, next - nameEnd - 1));
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // A name libzip refuses (a duplicate, say) is left out, as from a damaged package.
        if (source != nullptr && zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
        at = next + 1;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    // libzip writes no file for a package without entries; the reader then meets an empty one.
    if (!fs::exists(file)) WriteFile(file, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return true;
}

// What a read workbook promises: every stored cell within the counts, the last row and column
// each holding something.
bool SheetIsConsistent(const ExcelSheet& sheet) {
    if (sheet.RowCount() == 0) return sheet.ColumnCount() == 0;
    bool lastRowHolds = false;
    bool lastColumnHolds = false;
    for (std::size_t column = 0; column < sheet.ColumnCount(); ++column)
        lastRowHolds = lastRowHolds || !sheet.Cell(sheet.RowCount() - 1, column).IsEmpty();
    for (std::size_t row = 0; row < sheet.RowCount(); ++row) {
        lastColumnHolds = lastColumnHolds || !sheet.Cell(row, sheet.ColumnCount() - 1).IsEmpty();
    }
    return lastRowHolds && lastColumnHolds && sheet.Cell(sheet.RowCount(), 0).IsEmpty() &&
           sheet.Cell(0, sheet.ColumnCount()).IsEmpty();
}

// A read workbook keeps its promises and converts to records; a header or cell that does not fit
// the record is the caller's error, reported as such.
bool SheetsAreClean(const std::vector<ExcelSheet>& sheets) {
    // The fuzzer has no start-up of the game's; a second registration changes nothing.
    RegisterClassTable<SheetRecord>();
    for (const ExcelSheet& sheet : sheets)
        if (!SheetIsConsistent(sheet))
            return Broken("sheet \"" + sheet.Name() + "\" has counts that do not fit its cells");
    for (int index = 0; index < static_cast<int>(sheets.size()); ++index) {
        try {
            (void)ExcelHelp::ConvertToStruct<SheetRecord>(sheets, index);
        } catch (const engine::ArgumentError&) {
        }
    }
    return true;
}

bool CleanFailure(const std::vector<ExcelSheet>& sheets, const std::string& error, bool missing) {
    if (!sheets.empty()) return Broken("a failed read left sheets behind: " + error);
    if (error.empty()) return Broken("a failed read gave no reason");
    if (missing) return Broken("a file that is there read as missing: " + error);
    return true;
}

}  // namespace

bool Xlsx(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder("xlsx") / "book.xlsx";
    const std::string input = Bytes(data, size);
    if (input.rfind("@@", 0) == 0) {
        if (!PackParts(input, file)) return true;  // nothing libzip would write; not our reader's input
    } else {
        WriteFile(file, input);
    }
    std::vector<ExcelSheet> sheets;
    std::string error;
    bool missing = true;
    if (!XlsxReader::Read(file.string(), sheets, error, missing)) return CleanFailure(sheets, error, missing);
    return SheetsAreClean(sheets);
}

bool Xls(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder("xls") / "book.xls";
    WriteFile(file, Bytes(data, size));
    std::vector<ExcelSheet> sheets;
    std::string error;
    bool missing = true;
    if (!SpreadsheetReader::Read(file.string(), sheets, error, missing))
        return CleanFailure(sheets, error, missing);
    return SheetsAreClean(sheets);
}

}  // namespace fuzz
