#include "framework/config/XlsxReader.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Malformed content; caught at the top of Read and turned into the error text.
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Element and attribute names may carry any namespace prefix ("x:row"); only the local part counts.
std::string_view LocalName(const char* name) {
    const std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == local) return child;
    return {};
}

template <typename Visit>
void ForEachChild(pugi::xml_node node, std::string_view local, Visit visit) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == local) visit(child);
}

// The relationship id of a <sheet>: the "id" attribute in the relationships namespace, whatever
// its prefix.
std::string RelationshipId(pugi::xml_node sheet) {
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name(a.name());
        if (name.size() > 3 && name.substr(name.size() - 3) == ":id") return a.value();
    }
    return {};
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Directory(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target, relative to the folder of the part that names it, as an entry name.
std::string ResolvePart(const std::string& baseDirectory, std::string_view target) {
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                  : baseDirectory + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string result;
    for (const auto& segment : segments) result += (result.empty() ? "" : "/") + segment;
    return result;
}

class Package {
public:
    explicit Package(zip_t* archive) : m_Archive(archive) {}

    bool Has(const std::string& name) const { return zip_name_locate(m_Archive, name.c_str(), 0) >= 0; }

    std::string ReadEntry(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(m_Archive, name.c_str(), 0);
        if (index < 0) throw XlsxError(name + ": missing from the package");
        ZipFile file(zip_fopen_index(m_Archive, static_cast<zip_uint64_t>(index), 0));
        if (!file) throw XlsxError(name + ": cannot be opened (" + zip_strerror(m_Archive) + ")");
        std::string data;
        char buffer[16384];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) throw XlsxError(name + ": cannot be read (" + zip_file_strerror(file.get()) + ")");
            if (n == 0) break;
            // Counted while inflating: the size in the directory may lie.
            if (data.size() + static_cast<std::size_t>(n) > XlsxReader::kMaxPartBytes)
                throw XlsxError(name + ": larger than " + std::to_string(XlsxReader::kMaxPartBytes >> 20) +
                                " MiB");
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }

    void Parse(const std::string& name, pugi::xml_document& document) const {
        const std::string data = ReadEntry(name);
        const pugi::xml_parse_result parsed =
            document.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!parsed) {
            throw XlsxError(name + ": bad XML at byte " + std::to_string(parsed.offset) + " (" +
                            parsed.description() + ")");
        }
    }

private:
    zip_t* m_Archive;
};

// Relationship id -> {type, target entry name} of one part.
using Relationships = std::map<std::string, std::pair<std::string, std::string>>;

Relationships ReadRelationships(const Package& package, const std::string& part) {
    const std::string relsName = Directory(part) + "_rels/" + part.substr(Directory(part).size()) + ".rels";
    Relationships rels;
    if (!package.Has(relsName)) return rels;
    pugi::xml_document document;
    package.Parse(relsName, document);
    ForEachChild(Child(document, "Relationships"), "Relationship", [&](pugi::xml_node rel) {
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") return;
        rels[rel.attribute("Id").value()] = {rel.attribute("Type").value(),
                                             ResolvePart(Directory(part), rel.attribute("Target").value())};
    });
    return rels;
}

// Text escapes of the format: "_x000D_" stands for U+000D.
std::string DecodeEscapes(std::string text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned code = 0;
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const char* first = text.data() + i + 2;
            const auto parsed = std::from_chars(first, first + 4, code, 16);
            if (parsed.ec == std::errc() && parsed.ptr == first + 4) {
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a shared string item or an inline string: its <t>, or its runs' <t>s; phonetic
// guides (<rPh>) are not part of the text.
std::string StringItemText(pugi::xml_node item) {
    std::string text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = LocalName(child.name());
        if (name == "t") text += child.child_value();
        if (name == "r") text += Child(child, "t").child_value();
    }
    return DecodeEscapes(std::move(text));
}

std::vector<std::string> ReadSharedStrings(const Package& package, const std::string& part) {
    std::vector<std::string> strings;
    pugi::xml_document document;
    package.Parse(part, document);
    ForEachChild(Child(document, "sst"), "si",
                 [&](pugi::xml_node item) { strings.push_back(StringItemText(item)); });
    return strings;
}

// "BC12" -> column 54 (0-based); the row part is checked but the enclosing row decides the row.
bool ParseCellColumn(std::string_view reference, std::size_t& column) {
    std::size_t i = 0;
    std::size_t value = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z') {
        value = value * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
        if (value > XlsxReader::kMaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == reference.size()) return false;
    for (std::size_t j = i; j < reference.size(); ++j)
        if (reference[j] < '0' || reference[j] > '9') return false;
    column = value - 1;
    return true;
}

bool ParseIndex(std::string_view text, std::size_t& out) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

class SheetParser {
public:
    SheetParser(const std::string& part, const std::vector<std::string>& sharedStrings)
        : m_Part(part), m_Shared(sharedStrings) {}

    void Parse(pugi::xml_node worksheet, ExcelSheet& sheet) const {
        const pugi::xml_node data = Child(worksheet, "sheetData");
        if (!worksheet || !data) throw XlsxError(m_Part + ": no <sheetData>");
        std::size_t nextRow = 0;
        ForEachChild(data, "row", [&](pugi::xml_node row) {
            std::size_t rowIndex = nextRow;
            if (const pugi::xml_attribute r = row.attribute("r")) {
                std::size_t number = 0;
                if (!ParseIndex(r.value(), number) || number == 0 || number > XlsxReader::kMaxRows)
                    Fail("row \"" + std::string(r.value()) + "\" has a bad number");
                rowIndex = number - 1;
            }
            if (rowIndex >= XlsxReader::kMaxRows)
                Fail("more than " + std::to_string(XlsxReader::kMaxRows) + " rows");
            ParseRow(row, rowIndex, sheet);
            nextRow = rowIndex + 1;
        });
    }

private:
    void ParseRow(pugi::xml_node row, std::size_t rowIndex, ExcelSheet& sheet) const {
        std::size_t nextColumn = 0;
        ForEachChild(row, "c", [&](pugi::xml_node cell) {
            std::size_t column = nextColumn;
            const std::string_view reference = cell.attribute("r").value();
            if (!reference.empty() && !ParseCellColumn(reference, column))
                Fail("cell \"" + std::string(reference) + "\" has a bad reference");
            if (column >= XlsxReader::kMaxColumns)
                Fail("row " + std::to_string(rowIndex + 1) + " has too many cells");
            const std::string where = reference.empty() ? "row " + std::to_string(rowIndex + 1) + " cell " +
                                                              std::to_string(column + 1)
                                                        : "cell " + std::string(reference);
            sheet.SetCell(rowIndex, column, ReadCell(cell, where));
            nextColumn = column + 1;
        });
    }

    CellValue ReadCell(pugi::xml_node cell, const std::string& where) const {
        const std::string_view type = cell.attribute("t").value();
        const pugi::xml_node v = Child(cell, "v");
        if (type == "inlineStr") return CellValue::Text(StringItemText(Child(cell, "is")));
        if (!v) return {};
        const std::string_view text = v.child_value();
        if (type == "s") {
            std::size_t index = 0;
            if (!ParseIndex(text, index) || index >= m_Shared.size())
                Fail(where + " names shared string \"" + std::string(text) + "\", which does not exist");
            return CellValue::Text(m_Shared[index]);
        }
        if (type == "b") {
            if (text == "1" || text == "true") return CellValue::Boolean(true);
            if (text == "0" || text == "false") return CellValue::Boolean(false);
            Fail(where + " holds \"" + std::string(text) + "\", which is not a boolean");
        }
        if (type == "str" || type == "e" || type == "d")
            return CellValue::Text(DecodeEscapes(std::string(text)));
        if (!type.empty() && type != "n") Fail(where + " has an unknown type \"" + std::string(type) + "\"");
        double number = 0.0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
            !std::isfinite(number))
            Fail(where + " holds \"" + std::string(text) + "\", which is not a number");
        return CellValue::Number(number);
    }

    [[noreturn]] void Fail(const std::string& what) const { throw XlsxError(m_Part + ": " + what); }

    const std::string& m_Part;
    const std::vector<std::string>& m_Shared;
};

std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

void ReadWorkbook(const Package& package, std::vector<ExcelSheet>& sheets) {
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRelationships(package, ""))
        if (EndsWith(rel.first, "/officeDocument")) workbookPart = rel.second;
    if (!package.Has(workbookPart)) throw XlsxError("not a spreadsheet: no workbook (" + workbookPart + ")");

    const Relationships rels = ReadRelationships(package, workbookPart);
    std::string sharedPart;
    for (const auto& [id, rel] : rels)
        if (EndsWith(rel.first, "/sharedStrings")) sharedPart = rel.second;
    if (sharedPart.empty() && package.Has(Directory(workbookPart) + "sharedStrings.xml"))
        sharedPart = Directory(workbookPart) + "sharedStrings.xml";
    const std::vector<std::string> shared =
        sharedPart.empty() ? std::vector<std::string>{} : ReadSharedStrings(package, sharedPart);

    pugi::xml_document workbook;
    package.Parse(workbookPart, workbook);
    const pugi::xml_node list = Child(Child(workbook, "workbook"), "sheets");
    if (!list) throw XlsxError(workbookPart + ": no <sheets>");
    ForEachChild(list, "sheet", [&](pugi::xml_node entry) {
        const std::string name = entry.attribute("name").value();
        const std::string id = RelationshipId(entry);
        const auto rel = rels.find(id);
        if (rel == rels.end())
            throw XlsxError(workbookPart + ": sheet \"" + name + "\" names relationship \"" + id +
                            "\", which does not exist");
        // Chart sheets and dialog sheets hold no cells.
        if (!EndsWith(rel->second.first, "/worksheet")) return;
        pugi::xml_document document;
        package.Parse(rel->second.second, document);
        ExcelSheet sheet(name);
        SheetParser(rel->second.second, shared).Parse(Child(document, "worksheet"), sheet);
        sheets.push_back(std::move(sheet));
    });
}

}  // namespace

bool XlsxReader::Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error,
                      bool& missing) {
    sheets.clear();
    error.clear();
    missing = false;
    int code = 0;
    // Read-only: others may read the file at the same time.
    ZipArchive archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        // libzip also answers "no such file" for some damaged packages; only a file that is not
        // there is missing.
        std::error_code ignored;
        missing = code == ZIP_ER_NOENT && !std::filesystem::exists(path, ignored);
        if (missing) {
            error = "no such file";
        } else {
            error = "not a readable zip package (" +
                    (code == ZIP_ER_NOENT ? std::string("damaged") : OpenError(code)) + ")";
        }
        return false;
    }
    try {
        ReadWorkbook(Package(archive.get()), sheets);
    } catch (const XlsxError& e) {
        sheets.clear();
        error = e.what();
        return false;
    } catch (const std::bad_alloc&) {
        sheets.clear();
        error = "out of memory";
        return false;
    }
    return true;
}
