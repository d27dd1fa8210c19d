#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace config_test {

// Writes binary workbooks (.xls: BIFF8 records in a compound file) field by field, so a test can
// make exactly the file, sound or damaged, that it needs.
namespace xls {

std::string U8(std::uint8_t value);
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
std::string F64(double value);
void PutU16(std::string& bytes, std::size_t at, std::uint16_t value);
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value);

std::string Record(std::uint16_t type, const std::string& data);
// A string as cells and the sheet list keep it: count (16 or 8 bits), flags, characters, each two
// bytes when `wide`, else the low byte only.
std::string Text(const std::u16string& text, bool wide, bool wideCount = true);

std::string Number(std::uint16_t row, std::uint16_t column, double value);
std::string Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk);
std::string MulRk(std::uint16_t row, std::uint16_t first, const std::vector<std::uint32_t>& rks);
std::string Label(std::uint16_t row, std::uint16_t column, const std::u16string& text, bool wide = true);
std::string LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index);
std::string BoolErr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error);
std::string FormulaNumber(std::uint16_t row, std::uint16_t column, double value);
// A formula whose result is not a number: kind 0 text (in the STRING record after it), 1 boolean,
// 2 error, 3 empty text.
std::string FormulaOther(std::uint16_t row, std::uint16_t column, std::uint8_t kind, std::uint8_t value = 0);
std::string StringResult(const std::u16string& text);
std::string Sst(const std::vector<std::u16string>& strings);
std::string Bof(std::uint16_t kind, std::uint16_t version = 0x0600);  // 0x0005 sheet list, 0x0010 worksheet
std::string Eof();

// The "Workbook" stream: the sheet list (BOF, `globals`, one entry per sheet, EOF), then each
// sheet's BOF, records and EOF.
class Workbook {
public:
    Workbook& Globals(std::string records);
    // kind 0 is a worksheet, 2 a chart sheet.
    Workbook& Sheet(std::u16string name, std::string records, std::uint8_t kind = 0);
    // Lays the sheets out last first (the sheet list keeps its order).
    Workbook& Reversed();
    std::string Stream() const;
    // Where the sheet list ends, which is where the first laid-out sheet begins.
    std::size_t GlobalsSize() const;

private:
    struct Entry {
        std::u16string name;
        std::string records;
        std::uint8_t kind;
    };
    std::string m_Globals;
    std::vector<Entry> m_Sheets;
    bool m_Reversed = false;
};

enum class Layout {
    Sectors512,   // the stream (padded to 4096 bytes, as writers do) in 512-byte sectors
    MiniStream,   // the stream (under 4096 bytes) in 64-byte sectors of the mini stream
    Sectors4096,  // the stream in 4096-byte sectors
};

// A compound file holding `stream` as "Workbook" (or `name`), and where its parts are.
struct Packed {
    std::string bytes;
    std::size_t sectorSize = 0;
    std::size_t fatOffset = 0;  // the first sector table sector's place in the file
    std::uint32_t directorySector = 0;
    std::size_t directoryOffset = 0;  // the root entry; the stream's entry follows
    std::uint32_t streamSectors = 0;  // the stream's chain: sectors 0 .. streamSectors-1
};
Packed Pack(const std::string& stream, Layout layout = Layout::Sectors512,
            const std::u16string& name = u"Workbook");

}  // namespace xls
}  // namespace config_test
