#include "framework/config/XlsReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "XlsFixture.h"

namespace config_test {
namespace {

using namespace xls;

struct Outcome {
    bool ok = false;
    std::vector<ExcelSheet> sheets;
    std::string error;
};

Outcome ParseBytes(const std::string& bytes) {
    Outcome outcome;
    outcome.ok = XlsReader::Parse(bytes, outcome.sheets, outcome.error);
    return outcome;
}

std::uint32_t RkInteger(std::int32_t value, bool hundredths = false) {
    return static_cast<std::uint32_t>(value) << 2 | 0x02 | (hundredths ? 0x01 : 0x00);
}

// The high 32 bits of a double, which is how the format keeps a number whose low bits are zero.
std::uint32_t RkDouble(std::uint32_t highBits, bool hundredths = false) {
    return highBits | (hundredths ? 0x01 : 0x00);
}

std::string Blank(std::uint16_t row, std::uint16_t column) {
    return Record(0x0201, U16(row) + U16(column) + U16(0x15));
}

struct ExpectedCell {
    std::size_t row;
    std::size_t column;
    CellValue value;
};

// A sheet with a cell of every kind the format stores, and the cells it must read as.
Workbook EveryKind() {
    return Workbook()
        .Globals(Sst({u"Sword", u"彩带特效", u""}))
        .Sheet(u"Items", LabelSst(0, 0, 0) + LabelSst(0, 1, 1) + LabelSst(0, 2, 2) + Number(1, 0, 1.25) +
                             Rk(1, 1, RkInteger(7)) + Rk(1, 2, RkInteger(-1234, true)) +
                             Rk(1, 3, RkDouble(0x40040000)) + Rk(1, 4, RkDouble(0x40040000, true)) +
                             MulRk(2, 1, {RkInteger(1), RkInteger(-2), RkDouble(0x3FF80000)}) +
                             Label(3, 0, u"plain", false) + Label(3, 1, u"Ωmega 道具", true) +
                             BoolErr(4, 0, 1, false) + BoolErr(4, 1, 0, false) + BoolErr(4, 2, 0x2A, true) +
                             BoolErr(4, 3, 0x07, true) + FormulaNumber(5, 0, -7.5) + FormulaOther(5, 1, 0) +
                             StringResult(u"made") + FormulaOther(5, 2, 1, 1) + FormulaOther(5, 3, 2, 0x17) +
                             FormulaOther(5, 4, 3) + Blank(6, 5))
        .Sheet(u"Second", Number(0, 0, 3));
}

const std::vector<ExpectedCell> kEveryKind = {
    {0, 0, CellValue::Text("Sword")},
    {0, 1, CellValue::Text("彩带特效")},
    {0, 2, CellValue::Text("")},
    {1, 0, CellValue::Number(1.25)},
    {1, 1, CellValue::Number(7)},
    {1, 2, CellValue::Number(-12.34)},
    {1, 3, CellValue::Number(2.5)},
    {1, 4, CellValue::Number(0.025)},
    {2, 0, CellValue()},
    {2, 1, CellValue::Number(1)},
    {2, 2, CellValue::Number(-2)},
    {2, 3, CellValue::Number(1.5)},
    {3, 0, CellValue::Text("plain")},
    {3, 1, CellValue::Text("Ωmega 道具")},
    {4, 0, CellValue::Number(1)},
    {4, 1, CellValue::Number(0)},
    {4, 2, CellValue::Text("#N/A")},
    {4, 3, CellValue::Text("#DIV/0!")},
    {5, 0, CellValue::Number(-7.5)},
    {5, 1, CellValue::Text("made")},
    {5, 2, CellValue::Number(1)},
    {5, 3, CellValue::Text("#REF!")},
    {5, 4, CellValue::Text("")},
};

TEST(XlsReaderTest, EveryCellKindReadsTheSameInEverySectorLayout) {
    const std::string stream = EveryKind().Stream();
    ASSERT_LT(stream.size(), 4096u) << "the mini stream layout needs a short stream";
    for (const Layout layout : {Layout::Sectors512, Layout::MiniStream, Layout::Sectors4096}) {
        const auto label = "layout " + std::to_string(static_cast<int>(layout));
        const Outcome read = ParseBytes(Pack(stream, layout).bytes);
        ASSERT_TRUE(read.ok) << label << ": " << read.error;
        ASSERT_EQ(read.sheets.size(), 2u) << label;
        const ExcelSheet& items = read.sheets[0];
        EXPECT_EQ(items.Name(), "Items") << label;
        // The blank styled cell in row 7 holds nothing, so the table ends at row 6, column 5.
        EXPECT_EQ(items.RowCount(), 6u) << label;
        EXPECT_EQ(items.ColumnCount(), 5u) << label;
        for (const ExpectedCell& cell : kEveryKind)
            EXPECT_EQ(items.Cell(cell.row, cell.column), cell.value)
                << label << " row " << cell.row << " column " << cell.column << ": "
                << items.Cell(cell.row, cell.column).ToText();
        EXPECT_EQ(read.sheets[1].Name(), "Second") << label;
        EXPECT_EQ(read.sheets[1].Cell(0, 0), CellValue::Number(3)) << label;
    }
}

// A shared string may break across CONTINUE records, its characters resuming with a fresh flags
// byte (and may change width there); formatting runs and phonetic data may break anywhere.
TEST(XlsReaderTest, SharedStringsReadAcrossContinueRecords) {
    const std::string first = U32(4) + U32(4) + Text(u"abc", false) + U16(9) + U8(0) + "Hello ";
    const std::string second = U8(1) + U16(u'世') + U16(u'界') + U16(u'!') + U16(2) + U8(0x08) + U16(1) +
                               "ok" + std::string("\x01\x00", 2);
    const std::string third = std::string("\x05\x00", 2) + U16(1) + U8(0x04) + U32(6) + "z" + "phonet";
    const std::string table = Record(0x00FC, first) + Record(0x003C, second) + Record(0x003C, third);
    const std::string stream =
        Workbook()
            .Globals(table)
            .Sheet(u"S", LabelSst(0, 0, 0) + LabelSst(0, 1, 1) + LabelSst(0, 2, 2) + LabelSst(0, 3, 3))
            .Stream();
    const Outcome read = ParseBytes(Pack(stream).bytes);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].Cell(0, 0), CellValue::Text("abc"));
    EXPECT_EQ(read.sheets[0].Cell(0, 1), CellValue::Text("Hello 世界!"));
    EXPECT_EQ(read.sheets[0].Cell(0, 2), CellValue::Text("ok"));
    EXPECT_EQ(read.sheets[0].Cell(0, 3), CellValue::Text("z"));
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// An independent writer's shared string table, broken across CONTINUE records wherever its
// length fell, with one-byte and two-byte texts (see fixtures/make_xlwt_long_strings.py).
TEST(XlsReaderTest, AWritersLongSharedStringTableReadsWhole) {
    std::vector<ExcelSheet> sheets;
    std::string error;
    ASSERT_TRUE(XlsReader::Read(std::string(CROWDBUS_FIXTURES_DIR) + "/xlwt_long_strings.xls", sheets, error))
        << error;
    ASSERT_EQ(sheets.size(), 1u);
    const ExcelSheet& sheet = sheets[0];
    EXPECT_EQ(sheet.Name(), "Long");
    ASSERT_EQ(sheet.RowCount(), 200u);
    EXPECT_EQ(sheet.ColumnCount(), 3u);
    for (int row = 0; row < 200; ++row) {
        const std::string text = row % 2 != 0 ? Repeated("道具" + std::to_string(row) + "-", row % 37 + 1)
                                              : Repeated("item " + std::to_string(row) + " ", row % 53 + 1);
        EXPECT_EQ(sheet.Cell(row, 0), CellValue::Text(text)) << row;
        EXPECT_EQ(sheet.Cell(row, 1), CellValue::Number(row * 1.5)) << row;
        EXPECT_EQ(sheet.Cell(row, 2), CellValue::Number(row)) << row;
    }
}

TEST(XlsReaderTest, SheetsKeepTheListOrderAndOnlyWorksheetsHoldCells) {
    // An embedded chart is a sub-stream of its own inside the sheet; its records are not cells.
    const std::string chart = Bof(0x0020) + Number(0, 0, 99) + Eof();
    const std::string stream = Workbook()
                                   .Sheet(u"First", Number(0, 0, 1) + chart + Number(1, 0, 2))
                                   .Sheet(u"Chart", Bof(0x0020) + Eof(), 2)
                                   .Sheet(u"Third", Number(0, 0, 3))
                                   .Reversed()
                                   .Stream();
    const Outcome read = ParseBytes(Pack(stream).bytes);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.sheets.size(), 2u);
    EXPECT_EQ(read.sheets[0].Name(), "First");
    EXPECT_EQ(read.sheets[0].Cell(0, 0), CellValue::Number(1));
    EXPECT_EQ(read.sheets[0].Cell(1, 0), CellValue::Number(2));
    EXPECT_EQ(read.sheets[1].Name(), "Third");
    EXPECT_EQ(read.sheets[1].Cell(0, 0), CellValue::Number(3));
}

TEST(XlsReaderTest, TextsBecomeUtf8AndABrokenSurrogateBecomesAReplacement) {
    const struct {
        std::u16string stored;
        std::string reads;
    } cases[] = {
        {u"caf\u00e9", "café"},
        {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
        {std::u16string{0xD800, u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{u'x', 0xDC00}, "x\xEF\xBF\xBD"},
    };
    std::string cells;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        cells += Label(0, static_cast<std::uint16_t>(i), cases[i].stored);
    const Outcome read = ParseBytes(Pack(Workbook().Sheet(u"Ünïcode", cells).Stream()).bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.sheets[0].Name(), "Ünïcode");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read.sheets[0].Cell(0, i), CellValue::Text(cases[i].reads)) << i;
}

// A sound workbook of one sheet to damage.
Workbook Sound() {
    return Workbook().Globals(Sst({u"a"})).Sheet(u"S", LabelSst(0, 0, 0) + Number(1, 0, 2));
}

std::string Patched(std::string bytes, const std::function<void(std::string&)>& change) {
    change(bytes);
    return bytes;
}

// The stream with the offset of sheet `index` in the sheet list replaced.
std::string WithSheetOffset(const Workbook& book, std::size_t globals, std::size_t index,
                            std::uint32_t offset) {
    std::string stream = book.Stream();
    // Each entry: a 4-byte header, the offset, two bytes of flags and a one-letter name.
    PutU32(stream, Bof(0x0005).size() + globals + index * (4 + 6 + 3) + 4, offset);
    return stream;
}

TEST(XlsReaderTest, ADamagedFileIsRefusedWithItsReason) {
    const Packed sound = Pack(Sound().Stream());
    const Packed soundMini = Pack(Sound().Stream(), Layout::MiniStream);
    ASSERT_TRUE(ParseBytes(sound.bytes).ok);
    ASSERT_TRUE(ParseBytes(soundMini.bytes).ok);
    const auto fat = [&](std::uint32_t sector) { return sound.fatOffset + 4 * std::size_t{sector}; };
    const std::size_t streamEntry = sound.directoryOffset + 128;
    const double inf = std::numeric_limits<double>::infinity();
    const auto inSheet = [](const std::string& records) {
        return Pack(Workbook().Sheet(u"S", records).Stream(), Layout::MiniStream).bytes;
    };
    const auto inGlobals = [](const std::string& records) {
        return Pack(Workbook().Globals(records).Sheet(u"S", Number(0, 0, 1)).Stream(), Layout::MiniStream)
            .bytes;
    };
    const Workbook two = Workbook().Sheet(u"A", Number(0, 0, 1)).Sheet(u"B", Number(0, 0, 2));
    const std::string twoStream = two.Stream();

    const struct {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        // The compound file.
        {"header cut short", sound.bytes.substr(0, 300), "no compound file header"},
        {"byte order", Patched(sound.bytes, [](std::string& b) { PutU16(b, 0x1C, 0xFEFF); }), "byte order"},
        {"sector size", Patched(sound.bytes, [](std::string& b) { PutU16(b, 0x1E, 10); }),
         "sector size 2^10"},
        {"mini sector size", Patched(sound.bytes, [](std::string& b) { PutU16(b, 0x20, 7); }),
         "mini sector size"},
        {"table sector past the end", Patched(sound.bytes, [](std::string& b) { PutU32(b, 0x4C, 5000); }),
         "sector 5000 is not in the file"},
        {"more table sectors than the file",
         Patched(sound.bytes, [](std::string& b) { PutU32(b, 0x2C, 100000); }), "more table sectors"},
        {"directory chain loops",
         Patched(sound.bytes,
                 [&](std::string& b) { PutU32(b, fat(sound.directorySector), sound.directorySector); }),
         "the directory: its sector chain loops"},
        {"stream chain leaves the file",
         Patched(sound.bytes, [&](std::string& b) { PutU32(b, fat(3), 9999); }),
         "its sector chain leaves the file (sector 9999)"},
        {"stream chain loops",
         Patched(sound.bytes, [&](std::string& b) { PutU32(b, fat(sound.streamSectors - 1), 0); }),
         "the workbook stream: its sector chain loops"},
        {"stream longer than its sectors",
         Patched(sound.bytes, [&](std::string& b) { PutU32(b, streamEntry + 0x78, 100000); }),
         "the workbook stream: cut short (100000 bytes in 8 sectors)"},
        {"file cut short", sound.bytes.substr(0, std::size_t{512} * 5), "is not in the file"},
        {"no root entry", Patched(sound.bytes, [&](std::string& b) { b[sound.directoryOffset + 0x42] = 1; }),
         "no root entry"},
        {"no workbook stream", Pack(Sound().Stream(), Layout::Sectors512, u"Other").bytes,
         "no workbook stream"},
        {"older workbook stream", Pack(Sound().Stream(), Layout::Sectors512, u"Book").bytes,
         "a BIFF5 workbook"},
        {"mini chain loops",
         Patched(soundMini.bytes,
                 [&](std::string& b) { PutU32(b, (soundMini.streamSectors + 1) * 512 + 4, 0); }),
         "the workbook stream: its sector chain loops"},
        {"mini stream cut short",
         Patched(soundMini.bytes, [&](std::string& b) { PutU32(b, soundMini.directoryOffset + 0x78, 64); }),
         "the workbook stream: its sector chain leaves the file"},
        // The workbook stream's records.
        {"no BOF first", Pack(Number(0, 0, 1) + Sound().Stream(), Layout::MiniStream).bytes,
         "does not begin with a BOF"},
        {"older record version", Pack(Bof(0x0005, 0x0500) + Eof(), Layout::MiniStream).bytes,
         "a BIFF5 workbook"},
        {"unknown record version", Pack(Bof(0x0005, 0x0700) + Eof(), Layout::MiniStream).bytes,
         "unknown BIFF version 0x0700"},
        {"password", inGlobals(Record(0x002F, U16(0) + U16(0x1234) + U16(0x5678))),
         "protected by a password"},
        {"sheet list without its end", Pack(Bof(0x0005) + Sst({u"a"}), Layout::MiniStream).bytes,
         "ends before the end of its sheet list"},
        {"record past the end", Pack(Bof(0x0005) + U16(0x0203) + U16(0x40) + "abc", Layout::MiniStream).bytes,
         "record 0x0203 at offset 20 runs past the end of the stream"},
        {"record header cut short", Pack(Bof(0x0005) + "\x03\x02", Layout::MiniStream).bytes,
         "record header is cut short at offset 20"},
        {"two shared string tables", inGlobals(Sst({u"a"}) + Sst({u"b"})), "two shared string tables"},
        {"shared string table cut short",
         inGlobals(Record(0x00FC, U32(1) + U32(1) + U16(50) + U8(0) + "abc")),
         "shared string table is cut short"},
        {"sheet name runs past its record",
         inGlobals(Record(0x0085, U32(0) + U8(0) + U8(0) + U8(40) + U8(0) + "ab")),
         "a sheet entry: text runs past"},
        {"no worksheet", Pack(Workbook().Sheet(u"C", "", 2).Stream()).bytes, "no worksheet in the workbook"},
        // The sheets.
        {"sheet past the end", Pack(WithSheetOffset(two, 0, 1, 100000)).bytes,
         "sheet \"B\" starts past the end"},
        {"two sheets in one place",
         Pack(WithSheetOffset(two, 0, 1, static_cast<std::uint32_t>(two.GlobalsSize()))).bytes,
         "sheet \"B\" overlaps another part"},
        {"sheet inside the sheet list", Pack(WithSheetOffset(two, 0, 0, 0)).bytes,
         "sheet \"A\" overlaps another part"},
        {"sheet without its end", Pack(twoStream.substr(0, twoStream.size() - 4), Layout::MiniStream).bytes,
         "sheet \"B\" ends before its end record"},
        {"shared string that does not exist",
         Pack(Workbook().Globals(Sst({u"a"})).Sheet(u"S", LabelSst(2, 1, 5)).Stream()).bytes,
         "sheet \"S\" row 3 column 2 names shared string 5, which does not exist"},
        {"shared string without a table", inSheet(LabelSst(0, 0, 0)), "names shared string 0"},
        {"text runs past its record",
         inSheet(Record(0x0204, U16(0) + U16(0) + U16(0) + U16(50) + U8(0) + "ab")),
         "row 1 column 1: text runs past its record"},
        {"infinite number", inSheet(Number(0, 3, inf)), "row 1 column 4 holds a number that is not finite"},
        {"infinite formula result", inSheet(FormulaNumber(1, 0, -inf)),
         "row 2 column 1 holds a number that is not finite"},
        {"not a number as a short number", inSheet(Rk(0, 0, 0x7FF80000)),
         "holds a number that is not finite"},
        {"number record cut short", inSheet(Record(0x0203, U16(0) + U16(0) + U16(0) + U32(0))),
         "cell record 0x0203 is cut short"},
        {"run of numbers of a bad length",
         inSheet(Record(0x00BD, U16(0) + U16(0) + U16(0x0F) + U32(RkInteger(1)) + U16(0) + "x")),
         "a run of numbers has a bad length"},
        {"run of numbers past the last column", inSheet(MulRk(0, 0xFFFF, {RkInteger(1), RkInteger(2)})),
         "a run of numbers goes past the last column"},
        {"unknown error code", inSheet(BoolErr(0, 0, 0x99, true)),
         "row 1 column 1 holds an unknown error code 0x0099"},
        {"unknown formula result", inSheet(FormulaOther(0, 0, 7)), "holds a formula result of unknown kind"},
    };
    for (const auto& c : cases) {
        const Outcome read = ParseBytes(c.bytes);
        EXPECT_FALSE(read.ok) << c.label;
        EXPECT_TRUE(read.sheets.empty()) << c.label;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.label << ": " << read.error;
    }
}

// A sound file cut anywhere fails, and with any one byte flipped it reads or fails cleanly; the
// sanitizer build turns a stray read into a failure.
TEST(XlsReaderTest, EveryCutAndEveryFlippedByteEndsCleanly) {
    const Packed sound = Pack(EveryKind().Stream(), Layout::MiniStream);
    // The sector table is the file's last sector, so every cut loses some of it.
    for (std::size_t size = 0; size < sound.bytes.size(); size += 7) {
        const Outcome read = ParseBytes(sound.bytes.substr(0, size));
        EXPECT_FALSE(read.ok) << size;
        EXPECT_TRUE(read.sheets.empty()) << size;
        EXPECT_FALSE(read.error.empty()) << size;
    }
    for (std::size_t at = 0; at < sound.bytes.size(); ++at) {
        std::string bytes = sound.bytes;
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        const Outcome read = ParseBytes(bytes);
        if (!read.ok) {
            EXPECT_TRUE(read.sheets.empty()) << at;
            EXPECT_FALSE(read.error.empty()) << at;
        }
    }
}

}  // namespace
}  // namespace config_test
