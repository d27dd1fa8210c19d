#include "XlsxFixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <charconv>

namespace config_test {

namespace {

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ColumnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

std::string Number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

XlsxFixture& XlsxFixture::Sheet(std::string name) {
    m_Sheets.push_back({std::move(name), {}});
    return *this;
}

XlsxFixture& XlsxFixture::Row(std::vector<Cell> cells) {
    if (m_Sheets.empty()) Sheet("Sheet1");
    m_Sheets.back().rows.push_back(std::move(cells));
    return *this;
}

XlsxFixture& XlsxFixture::WithoutReferences() {
    m_References = false;
    return *this;
}

XlsxFixture& XlsxFixture::Part(const std::string& name, std::string bytes) {
    m_Overrides[name] = std::move(bytes);
    return *this;
}

XlsxFixture& XlsxFixture::Drop(const std::string& name) {
    m_Dropped.push_back(name);
    return *this;
}

std::map<std::string, std::string> XlsxFixture::Parts() const {
    std::vector<std::string> shared;
    const auto sharedIndex = [&shared](const std::string& text) {
        const auto it = std::find(shared.begin(), shared.end(), text);
        if (it != shared.end()) return static_cast<std::size_t>(it - shared.begin());
        shared.push_back(text);
        return shared.size() - 1;
    };

    std::map<std::string, std::string> parts;
    std::string types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
)";
    std::string workbook = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                           "\n<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

    for (std::size_t s = 0; s < m_Sheets.size(); ++s) {
        const std::string id = "rId" + std::to_string(s + 1);
        const std::string file = "sheet" + std::to_string(s + 1) + ".xml";
        workbook += "<sheet name=\"" + Escape(m_Sheets[s].name) + "\" sheetId=\"" + std::to_string(s + 1) +
                    "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/" +
                file + "\"/>";
        types +=
            "<Override PartName=\"/xl/worksheets/" + file +
            "\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n";

        std::string sheet = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                            "\n<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetData>";
        for (std::size_t r = 0; r < m_Sheets[s].rows.size(); ++r) {
            const std::string rowNumber = std::to_string(r + 1);
            sheet += m_References ? "<row r=\"" + rowNumber + "\">" : "<row>";
            const auto& cells = m_Sheets[s].rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                if (cell.kind == Cell::Kind::Skip) continue;
                const std::string ref = m_References ? " r=\"" + ColumnName(c) + rowNumber + "\"" : "";
                switch (cell.kind) {
                    case Cell::Kind::Shared:
                        sheet +=
                            "<c" + ref + " t=\"s\"><v>" + std::to_string(sharedIndex(cell.text)) + "</v></c>";
                        break;
                    case Cell::Kind::Inline:
                        sheet += "<c" + ref + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                                 Escape(cell.text) + "</t></is></c>";
                        break;
                    case Cell::Kind::Number:
                        sheet += "<c" + ref + "><v>" + Number(cell.number) + "</v></c>";
                        break;
                    case Cell::Kind::Boolean:
                        sheet += "<c" + ref + " t=\"b\"><v>" + (cell.boolean ? "1" : "0") + "</v></c>";
                        break;
                    case Cell::Kind::FormulaText:
                        sheet += "<c" + ref + " t=\"str\"><f>CONCAT(\"a\",\"b\")</f><v>" + Escape(cell.text) +
                                 "</v></c>";
                        break;
                    case Cell::Kind::Valueless:
                        sheet += "<c" + ref + " s=\"1\"/>";
                        break;
                    case Cell::Kind::Skip:
                        break;
                }
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        parts["xl/worksheets/" + file] = sheet;
    }

    std::string strings = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                          "\n<sst xmlns=\"" + kMainNs + "\" count=\"" + std::to_string(shared.size()) +
                          "\" uniqueCount=\"" + std::to_string(shared.size()) + "\">";
    for (const auto& text : shared) strings += "<si><t xml:space=\"preserve\">" + Escape(text) + "</t></si>";
    strings += "</sst>";

    rels +=
        "<Relationship Id=\"rIdStrings\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    workbook += "</sheets></workbook>";
    types += "</Types>";

    parts["[Content_Types].xml"] = types;
    parts["_rels/.rels"] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
    parts["xl/workbook.xml"] = workbook;
    parts["xl/_rels/workbook.xml.rels"] = rels;
    parts["xl/sharedStrings.xml"] = strings;

    for (const auto& [name, bytes] : m_Overrides) parts[name] = bytes;
    for (const auto& name : m_Dropped) parts.erase(name);
    return parts;
}

void XlsxFixture::Write(const std::string& path) const {
    const std::map<std::string, std::string> parts = Parts();
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << "zip_open failed with " << code;
    for (const auto& [name, bytes] : parts) {
        // The map outlives zip_close, so libzip may read the bytes in place.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            const std::string error = zip_strerror(archive);
            zip_source_free(source);
            zip_discard(archive);
            FAIL() << "zip_file_add " << name << ": " << error;
        }
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

}  // namespace config_test
