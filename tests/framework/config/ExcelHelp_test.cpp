#include "framework/config/ExcelHelp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "XlsxFixture.h"
#include "framework/config/ClassTable.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "support/TestTypes.h"

namespace config_test {

struct SheetItemRow {
    int id = 0;
    std::string name;
    float weight = 0;
    bool rare = false;
};

class SheetItemRecord {
public:
    int id = -1;
    std::string name;
};

}  // namespace config_test

CROWDBUS_CLASS_TABLE(config_test::SheetItemRow) {
    using config_test::SheetItemRow;
    table.Field("id", &SheetItemRow::id)
        .Field("name", &SheetItemRow::name)
        .Field("weight", &SheetItemRow::weight)
        .Field("rare", &SheetItemRow::rare);
}
CROWDBUS_CLASS_TABLE(config_test::SheetItemRecord) {
    using config_test::SheetItemRecord;
    table.Field("id", &SheetItemRecord::id).Field("name", &SheetItemRecord::name);
}
CROWDBUS_TEST_CLASS_TABLES(config_test::SheetItemRow, config_test::SheetItemRecord)

namespace config_test {
namespace {

using X = XlsxFixture;

class ExcelHelpTest : public ::testing::Test {
protected:
    std::string Write(const XlsxFixture& fixture, const std::string& name = "book.xlsx") {
        std::string path = m_Dir.File(name);
        fixture.Write(path);
        return path;
    }

    // Two items under an "Id, Name, Weight, Rare" header, a header-only sheet and an empty one.
    static XlsxFixture Items() {
        XlsxFixture book;
        book.Sheet("Items")
            .Row({X::S("Id"), X::S("Name"), X::S("Weight"), X::S("Rare")})
            .Row({X::N(1), X::S("Sword"), X::N(2.5), X::B(true)})
            .Row({X::N(2), X::Inline("Shield"), X::N(10), X::B(false)});
        book.Sheet("HeaderOnly").Row({X::S("Id"), X::S("Name")});
        book.Sheet("Empty");
        return book;
    }

    ScratchDir m_Dir;
};

TEST_F(ExcelHelpTest, ReadExcelKeepsEveryCellKindAndTheSheetsInOrder) {
    XlsxFixture book;
    book.Sheet("Kinds").Row({X::S("shared"), X::Inline("  inline & <kept>  "), X::N(2.5), X::B(true),
                             X::B(false), X::Formula("ab"), X::Valueless(), X::N(-3), X::Valueless()});
    book.Sheet("Second").Row({X::S("shared")});
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(book));

    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Name(), "Kinds");
    EXPECT_EQ(sheets[1].Name(), "Second");
    const ExcelSheet& kinds = sheets[0];
    EXPECT_EQ(kinds.RowCount(), 1u);
    EXPECT_EQ(kinds.ColumnCount(), 8u) << "a trailing cell without a value does not widen the table";
    EXPECT_EQ(kinds.Cell(0, 0), CellValue::Text("shared"));
    EXPECT_EQ(kinds.Cell(0, 1), CellValue::Text("  inline & <kept>  "));
    EXPECT_EQ(kinds.Cell(0, 2), CellValue::Number(2.5));
    EXPECT_EQ(kinds.Cell(0, 3), CellValue::Boolean(true));
    EXPECT_EQ(kinds.Cell(0, 4), CellValue::Boolean(false));
    EXPECT_EQ(kinds.Cell(0, 5), CellValue::Text("ab"));
    EXPECT_TRUE(kinds.Cell(0, 6).IsEmpty());
    EXPECT_EQ(kinds.Cell(0, 7), CellValue::Number(-3));
    EXPECT_TRUE(kinds.Cell(5, 5).IsEmpty());
    EXPECT_EQ(sheets[1].Cell(0, 0), CellValue::Text("shared")) << "shared strings are shared across sheets";
}

TEST_F(ExcelHelpTest, MissingCellsAndRowsReadAsEmptyInTheirPlaces) {
    XlsxFixture book;
    book.Sheet("Gaps").Row({X::N(1), X::Skip(), X::N(3)}).Row({}).Row({X::Skip(), X::S("b3")});
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(book));
    ASSERT_EQ(sheets.size(), 1u);
    const ExcelSheet& gaps = sheets[0];
    EXPECT_EQ(gaps.RowCount(), 3u);
    EXPECT_EQ(gaps.ColumnCount(), 3u);
    EXPECT_TRUE(gaps.Cell(0, 1).IsEmpty());
    EXPECT_EQ(gaps.Cell(0, 2), CellValue::Number(3));
    EXPECT_TRUE(gaps.Cell(1, 0).IsEmpty());
    EXPECT_EQ(gaps.Cell(2, 1), CellValue::Text("b3"));
}

TEST_F(ExcelHelpTest, CellsWithoutReferencesFollowEachOther) {
    XlsxFixture book;
    book.WithoutReferences().Sheet("Plain").Row({X::N(1), X::N(2)}).Row({X::S("x")});
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(book));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Cell(0, 1), CellValue::Number(2));
    EXPECT_EQ(sheets[0].Cell(1, 0), CellValue::Text("x"));
}

TEST_F(ExcelHelpTest, RowsBecomeRecordsWhoseFieldsTheHeaderNames) {
    const std::optional<std::vector<SheetItemRow>> items =
        ExcelHelp::ExcelConvertToStruct<SheetItemRow>(Write(Items()));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].id, 1);
    EXPECT_EQ((*items)[0].name, "Sword");
    EXPECT_EQ((*items)[0].weight, 2.5f);
    EXPECT_TRUE((*items)[0].rare);
    EXPECT_EQ((*items)[1].id, 2);
    EXPECT_EQ((*items)[1].name, "Shield");
    EXPECT_EQ((*items)[1].weight, 10.0f);
    EXPECT_FALSE((*items)[1].rare);

    const auto records = ExcelHelp::ExcelConvertToClass<SheetItemRecord>(
        Write(XlsxFixture().Sheet("R").Row({X::S("ID"), X::S("nAmE")}).Row({X::N(7), X::S("seven")})), 0);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0]->id, 7);
    EXPECT_EQ((*records)[0]->name, "seven");
}

TEST_F(ExcelHelpTest, NumbersIntoAnIntegerFieldRoundHalfToEven) {
    XlsxFixture book;
    book.Sheet("Counts").Row({X::S("Id")});
    const double written[] = {2.5, 3.5, 0.5, 1.5, -2.5, 4.4};
    const int stored[] = {2, 4, 0, 2, -2, 4};
    for (const double n : written) book.Row({X::N(n)});
    const auto rows = ExcelHelp::ExcelConvertToStruct<SheetItemRow>(Write(book));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), std::size(written));
    for (std::size_t i = 0; i < rows->size(); ++i) EXPECT_EQ((*rows)[i].id, stored[i]) << written[i];
}

TEST_F(ExcelHelpTest, ASheetWithoutDataRowsOrNoSuchSheetYieldsNothing) {
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(Items()));
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, 1), std::nullopt) << "header only";
    EXPECT_EQ(ExcelHelp::ConvertToClass<SheetItemRecord>(sheets, 1), std::nullopt) << "header only";
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, 2), std::nullopt) << "empty";
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, 3), std::nullopt) << "past the last";
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, -1), std::nullopt);
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, "Missing"), std::nullopt);
    const auto byName = ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, "Items");
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(byName->size(), 2u);
}

TEST_F(ExcelHelpTest, AColumnWithoutAMatchingFieldIsAnError) {
    XlsxFixture book;
    book.Sheet("Items").Row({X::S("Id"), X::S("Colour")}).Row({X::N(1), X::S("red")});
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(book));
    try {
        ExcelHelp::ConvertToStruct<SheetItemRow>(sheets);
        FAIL() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Sheet \"Items\" column B: config_test::SheetItemRow has no field \"colour\"");
    }
    // A header cell left empty above data names no field either.
    XlsxFixture unnamed;
    unnamed.Sheet("S").Row({X::S("Id")}).Row({X::N(1), X::N(2)});
    EXPECT_THROW(
        ExcelHelp::ConvertToStruct<SheetItemRow>(ExcelHelp::ReadExcel(Write(unnamed, "unnamed.xlsx"))),
        engine::ArgumentError);
    // With no data rows there is nothing to convert, so nothing to complain about.
    XlsxFixture headerOnly;
    headerOnly.Sheet("S").Row({X::S("Colour")});
    EXPECT_EQ(
        ExcelHelp::ConvertToStruct<SheetItemRow>(ExcelHelp::ReadExcel(Write(headerOnly, "header.xlsx"))),
        std::nullopt);
}

TEST_F(ExcelHelpTest, ACellThatDoesNotConvertIsAnErrorNamingTheCell) {
    struct Case {
        XlsxFixture::Cell cell;
        const char* error;
    };
    const Case cases[] = {
        {X::Valueless(), "Sheet \"Items\" cell A3 (\"id\"): Cannot convert an empty value to int."},
        {X::Skip(), "Sheet \"Items\" cell A3 (\"id\"): Cannot convert an empty value to int."},
        {X::S("many"), "Sheet \"Items\" cell A3 (\"id\"): Cannot convert \"many\" to int."},
        {X::N(1e12), "Sheet \"Items\" cell A3 (\"id\"): Value 1000000000000 is out of the range of int."},
    };
    for (const Case& c : cases) {
        XlsxFixture book;
        book.Sheet("Items")
            .Row({X::S("Id"), X::S("Name")})
            .Row({X::N(1), X::S("a")})
            .Row({c.cell, X::S("b")});
        const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(Write(book));
        try {
            ExcelHelp::ConvertToStruct<SheetItemRow>(sheets);
            FAIL() << c.error;
        } catch (const engine::ArgumentError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST_F(ExcelHelpTest, AFileWrittenByAnotherSpreadsheetWriterReadsTheSame) {
    const std::string path = std::string(CROWDBUS_FIXTURES_DIR) + "/xlsxwriter_items.xlsx";
    engine::LogCapture capture;
    const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(path);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[1].Name(), "Notes");
    EXPECT_EQ(sheets[1].Cell(0, 0), CellValue::Text("彩带特效"));
    EXPECT_TRUE(sheets[1].Cell(0, 1).IsEmpty());
    EXPECT_EQ(sheets[1].Cell(0, 2), CellValue::Number(-7));
    EXPECT_EQ(sheets[1].RowCount(), 4u);
    EXPECT_EQ(sheets[1].Cell(3, 1), CellValue::Text("far"));

    const auto items = ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, "Items");
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].id, 2) << "2.5 rounds to even";
    EXPECT_EQ((*items)[1].id, 4) << "3.5 rounds to even";
    EXPECT_EQ((*items)[0].weight, 1.25f);
    EXPECT_TRUE((*items)[0].rare);
    EXPECT_EQ((*items)[1].name, "Shield & <Board>");
    EXPECT_FALSE((*items)[1].rare);
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(sheets, "HeaderOnly"), std::nullopt);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ExcelHelpTest, ADamagedFileIsLoggedAndReadsAsNoSheets) {
    const std::string good = ReadBytes(Write(Items(), "good.xlsx"));
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* label;
        std::string bytes;
        const char* mentions;
    };
    const auto with = [](XlsxFixture book) { return book; };
    const auto bytesOf = [this](const XlsxFixture& book, const std::string& name) {
        return ReadBytes(Write(book, name));
    };
    std::string flipped = good;
    // Damage the compressed data of the first sheet, just past its local header's name.
    const std::size_t sheetEntry = flipped.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(sheetEntry, std::string::npos);
    for (std::size_t i = sheetEntry + 30; i < sheetEntry + 60; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);

    const std::vector<Case> cases = {
        {"not a zip", "this is not a spreadsheet at all", "not a readable zip package"},
        {"empty file", "", "not a readable zip package"},
        {"cut short", good.substr(0, good.size() / 2), "not a readable zip package"},
        {"bad bytes inside", flipped, "xl/worksheets/sheet1.xml: "},
        {"no workbook", bytesOf(with(Items()).Drop("xl/workbook.xml"), "a.xlsx"), "no workbook"},
        {"bad sheet xml",
         bytesOf(with(Items()).Part("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"), "b.xlsx"),
         "xl/worksheets/sheet1.xml: bad XML"},
        {"shared string out of range",
         bytesOf(with(Items()).Part("xl/sharedStrings.xml", "<sst/>"), "c.xlsx"),
         "names shared string \"0\", which does not exist"},
        {"bad cell reference",
         bytesOf(with(XlsxFixture())
                     .Part("xl/worksheets/sheet1.xml",
                           "<worksheet><sheetData><row r=\"1\"><c "
                           "r=\"1A\"><v>1</v></c></row></sheetData></worksheet>")
                     .Sheet("S"),
                 "d.xlsx"),
         "cell \"1A\" has a bad reference"},
        {"bad number",
         bytesOf(with(XlsxFixture())
                     .Part("xl/worksheets/sheet1.xml",
                           "<worksheet><sheetData><row><c><v>1.2.3</v></c></row></sheetData></worksheet>")
                     .Sheet("S"),
                 "e.xlsx"),
         "holds \"1.2.3\", which is not a number"},
        {"row past the limit",
         bytesOf(with(XlsxFixture())
                     .Part("xl/worksheets/sheet1.xml",
                           "<worksheet><sheetData><row "
                           "r=\"99999999\"><c><v>1</v></c></row></sheetData></worksheet>")
                     .Sheet("S"),
                 "f.xlsx"),
         "row \"99999999\" has a bad number"},
        {"sheet without its part", bytesOf(with(Items()).Drop("xl/worksheets/sheet2.xml"), "g.xlsx"),
         "xl/worksheets/sheet2.xml: missing from the package"},
    };
    for (const Case& c : cases) {
        const std::string path =
            m_Dir.File(std::string("damaged-") + std::to_string(&c - cases.data()) + ".xlsx");
        ScratchDir::Write(path, c.bytes);
        engine::LogCapture capture;
        std::vector<ExcelSheet> sheets;
        ASSERT_NO_THROW(sheets = ExcelHelp::ReadExcel(path)) << c.label;
        EXPECT_TRUE(sheets.empty()) << c.label;
        ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u) << c.label;
        const std::string line = capture.Entries().back().text;
        EXPECT_NE(line.find(path), std::string::npos) << c.label << ": " << line;
        EXPECT_NE(line.find(c.mentions), std::string::npos) << c.label << ": " << line;
        EXPECT_NE(line.find("#FF0000"), std::string::npos) << c.label << ": " << line;
        EXPECT_EQ(ExcelHelp::ExcelConvertToStruct<SheetItemRow>(path), std::nullopt) << c.label;
    }
}

const std::string kXlsFixture = std::string(CROWDBUS_FIXTURES_DIR) + "/xlwt_items.xls";
const std::string kXlsxFixture = std::string(CROWDBUS_FIXTURES_DIR) + "/xlsxwriter_items.xlsx";

// The older format keeps booleans as numbers; everything else must read the same.
CellValue AsXlsHoldsIt(const CellValue& value) {
    if (value.GetKind() == CellValue::Kind::Boolean) return CellValue::Number(value.AsBoolean() ? 1 : 0);
    return value;
}

TEST_F(ExcelHelpTest, AnXlsWorkbookReadsEverySheetLikeItsXlsxTwin) {
    engine::LogCapture capture;
    const std::vector<ExcelSheet> xls = ExcelHelp::ReadExcel(kXlsFixture);
    const std::vector<ExcelSheet> xlsx = ExcelHelp::ReadExcel(kXlsxFixture);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
    ASSERT_EQ(xls.size(), 3u);
    ASSERT_EQ(xls.size(), xlsx.size());
    for (std::size_t s = 0; s < xls.size(); ++s) {
        EXPECT_EQ(xls[s].Name(), xlsx[s].Name());
        ASSERT_EQ(xls[s].RowCount(), xlsx[s].RowCount()) << xls[s].Name();
        ASSERT_EQ(xls[s].ColumnCount(), xlsx[s].ColumnCount()) << xls[s].Name();
        for (std::size_t row = 0; row < xls[s].RowCount(); ++row)
            for (std::size_t column = 0; column < xls[s].ColumnCount(); ++column)
                EXPECT_EQ(xls[s].Cell(row, column), AsXlsHoldsIt(xlsx[s].Cell(row, column)))
                    << xls[s].Name() << " row " << row << " column " << column;
    }
    EXPECT_EQ(xls[1].Cell(0, 0), CellValue::Text("彩带特效"));
    EXPECT_TRUE(xls[1].Cell(0, 1).IsEmpty()) << "a styled blank cell holds nothing";
    EXPECT_EQ(xls[1].Cell(3, 1), CellValue::Text("far"));

    const auto items = ExcelHelp::ConvertToStruct<SheetItemRow>(xls, "Items");
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].id, 2);
    EXPECT_EQ((*items)[1].id, 4);
    EXPECT_EQ((*items)[0].weight, 1.25f);
    EXPECT_TRUE((*items)[0].rare);
    EXPECT_FALSE((*items)[1].rare);
    EXPECT_EQ((*items)[1].name, "Shield & <Board>");
    EXPECT_EQ(ExcelHelp::ConvertToStruct<SheetItemRow>(xls, "HeaderOnly"), std::nullopt);
}

TEST_F(ExcelHelpTest, TheFormatIsToldByTheContentNotTheFileName) {
    const struct {
        const std::string& source;
        const char* name;
    } cases[] = {
        {kXlsFixture, "binary-named.xlsx"}, {kXlsxFixture, "zip-named.xls"}, {kXlsFixture, "no-extension"}};
    for (const auto& c : cases) {
        const std::string path = m_Dir.File(c.name);
        ScratchDir::Write(path, ReadBytes(c.source));
        engine::LogCapture capture;
        const std::vector<ExcelSheet> sheets = ExcelHelp::ReadExcel(path);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << c.name;
        ASSERT_EQ(sheets.size(), 3u) << c.name;
        EXPECT_EQ(sheets[0].Cell(1, 1), CellValue::Text("Sword")) << c.name;
    }
}

TEST_F(ExcelHelpTest, ADamagedXlsFileIsLoggedAndReadsAsNoSheets) {
    const std::string good = ReadBytes(kXlsFixture);
    ASSERT_GT(good.size(), 1024u);
    std::string sectorTable = good;
    // The header's count of sector-table sectors, then its first sector number.
    for (std::size_t i = 0x2C; i < 0x50; ++i) sectorTable[i] = static_cast<char>(0xFF);
    std::string records = good;
    // Past the 512-byte header the workbook stream's records begin.
    for (std::size_t i = 512; i < 1024; ++i) records[i] = static_cast<char>(records[i] ^ 0xA5);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"header only", good.substr(0, 8)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"bad sector table", sectorTable},
        {"scrambled records", records},
    };
    for (const auto& c : cases) {
        const std::string path = m_Dir.File(std::string(c.label) + ".xls");
        ScratchDir::Write(path, c.bytes);
        engine::LogCapture capture;
        std::vector<ExcelSheet> sheets;
        ASSERT_NO_THROW(sheets = ExcelHelp::ReadExcel(path)) << c.label;
        EXPECT_TRUE(sheets.empty()) << c.label;
        ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u) << c.label;
        const std::string line = capture.Entries().back().text;
        EXPECT_NE(line.find(path), std::string::npos) << c.label << ": " << line;
        EXPECT_NE(line.find("#FF0000"), std::string::npos) << c.label << ": " << line;
    }
}

TEST_F(ExcelHelpTest, AFileOfNeitherFormatSaysWhichFormatsAreRead) {
    const std::string path = m_Dir.File("notes.xls");
    ScratchDir::Write(path, "Id,Name\n1,Sword\n");
    engine::LogCapture capture;
    EXPECT_TRUE(ExcelHelp::ReadExcel(path).empty());
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(capture.Entries().back().text.find(".xlsx and .xls workbooks are read"), std::string::npos)
        << capture.Entries().back().text;
}

TEST_F(ExcelHelpTest, AMissingFileIsLoggedAsMissingAndReadsAsNoSheets) {
    engine::LogCapture capture;
    const std::string path = m_Dir.File("absent.xlsx");
    EXPECT_TRUE(ExcelHelp::ReadExcel(path).empty());
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(capture.Entries().back().text,
              "<color=#FFEB04>ReadExcel: cannot read \"" + path + "\": no such file</color>");
}

}  // namespace
}  // namespace config_test
