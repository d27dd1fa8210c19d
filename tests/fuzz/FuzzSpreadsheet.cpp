// A workbook read by the spreadsheet reader and turned into records.
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "framework/config/ClassTable.h"
#include "framework/config/ExcelHelp.h"
#include "framework/config/SpreadsheetReader.h"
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
    std::size_t at = 0;
    for (std::size_t parts = 0; at < input.size() && parts < kMaxParts; ++parts) {
        const std::size_t nameEnd = input.find('\n', at);
        if (nameEnd == std::string::npos) break;
        const std::size_t next = std::min(input.find("\n@@", nameEnd), input.size());
        const std::string name = input.substr(at + 2, nameEnd - at - 2);
        const std::string content = input.substr(nameEnd + 1, next - nameEnd - 1);
        // libzip frees the copy with the archive.
        auto* copy = static_cast<char*>(std::malloc(content.size() + 1));
        if (copy == nullptr) std::abort();
        std::copy(content.begin(), content.end(), copy);
        zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
        if (source == nullptr) {
            std::free(copy);
        } else if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A name libzip refuses (a duplicate, say) is left out, as from a damaged package.
            zip_source_free(source);
        }
        at = next + 1;
    }
    if (zip_close(archive) == 0) return true;
    zip_discard(archive);
    return false;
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

}  // namespace

bool Spreadsheet(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder("sheet") / "book";
    const std::string input = Bytes(data, size);
    if (input.rfind("@@", 0) == 0) {
        if (!PackParts(input, file)) return true;  // nothing libzip would write; not our reader's input
    } else {
        WriteFile(file, input);
    }
    std::vector<ExcelSheet> sheets;
    std::string error;
    bool missing = true;
    if (!SpreadsheetReader::Read(file.string(), sheets, error, missing)) return sheets.empty() && !error.empty() && !missing;
    for (const ExcelSheet& sheet : sheets)
        if (!SheetIsConsistent(sheet)) return false;
    // Records from whatever the sheet holds; a header or cell that does not fit is the caller's
    // error, reported as such.
    for (int index = 0; index < static_cast<int>(sheets.size()); ++index) {
        try {
            (void)ExcelHelp::ConvertToStruct<SheetRecord>(sheets, index);
        } catch (const engine::ArgumentError&) {
        }
    }
    return true;
}

}  // namespace fuzz
