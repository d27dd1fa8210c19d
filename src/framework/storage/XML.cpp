#include "framework/storage/XML.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "framework/storage/TextFile.h"
#include "framework/utils/Extend.h"

namespace {

const engine::Color kCyan{0.0f, 1.0f, 1.0f};

void Notice(const std::string& text) {
    Extend::Log(Extend::Colorful(text, kCyan));
}
void Problem(const std::string& text) {
    Extend::Error(Extend::Colorful(text, kCyan));
}

// Comments, processing instructions and the declaration are kept, so saving an edited file loses
// nothing but insignificant whitespace.
constexpr unsigned kParseOptions = pugi::parse_full;
// The document's own declaration is written, and no other.
constexpr unsigned kSaveOptions = pugi::format_default | pugi::format_no_declaration;
// Indentation grows with the square of the nesting: a small file nested thousands deep would be
// saved as gigabytes. Past this depth the document is written as it is, without indentation.
constexpr std::size_t kMaxIndentedDepth = 64;

std::size_t DepthOf(const pugi::xml_node& root) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    // Walked without recursion, for the same reason.
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        --depth;
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            if (node != root) --depth;
        }
        if (node != root) node = node.next_sibling();
    }
    return deepest;
}

std::string LineAndColumn(const std::string& text, std::ptrdiff_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    const std::size_t end = offset < 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(offset));
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

XML::XML(std::string path) : path(std::move(path)) {}

bool XML::Exist() {
    return Load() != Loaded::NoFile;
}

XML::Loaded XML::Load() {
    if (!TextFile::Exists(path)) return Loaded::NoFile;
    std::string text;
    std::string error;
    if (!TextFile::ReadAll(path, text, error)) {
        xml.reset();
        Problem("XML: cannot read " + path + ": " + error);
        return Loaded::Broken;
    }
    const pugi::xml_parse_result result = xml.load_buffer(text.data(), text.size(), kParseOptions);
    if (result) return Loaded::Good;
    // What was parsed before the fault is not trusted.
    xml.reset();
    Problem("XML: " + path + " is not well-formed XML (" + LineAndColumn(text, result.offset) + ": " +
            result.description() + "); it is left as it is");
    return Loaded::Broken;
}

void XML::Create(const Callback& create) {
    if (Load() != Loaded::NoFile) {
        Notice("XML: 文件已存在 => " + path);
        return;
    }
    while (xml.first_child().type() == pugi::node_declaration) xml.remove_child(xml.first_child());
    pugi::xml_node declaration = xml.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    if (create) create(xml);
    if (SaveDocument()) Notice("XML: 创建" + path + "成功");
}

void XML::Add(const Callback& add) {
    Edit(add);
}

void XML::UpdateXML(const Callback& update) {
    Edit(update);
}

void XML::DeleteXML(const Callback& remove) {
    Edit(remove);
}

void XML::Edit(const Callback& edit) {
    if (Load() != Loaded::Good) return;
    if (edit) edit(xml);
    SaveDocument();
}

void XML::Read(const Callback& read) {
    if (Load() != Loaded::Good) return;
    if (read) read(xml);
}

void XML::DeleteXML() {
    // No need to parse what is about to go; a broken file can be deleted too.
    if (!TextFile::Exists(path)) return;
    std::error_code code;
    std::filesystem::remove(path, code);
    if (code) {
        Problem("XML: cannot delete " + path + ": " + code.message());
        return;
    }
    xml.reset();
    Notice("XML: 删除" + path + "成功");
}

bool XML::SaveDocument() {
    std::ostringstream out;
    const unsigned options = DepthOf(xml) > kMaxIndentedDepth
                                 ? (kSaveOptions & ~pugi::format_indent) | pugi::format_raw
                                 : kSaveOptions;
    xml.save(out, "\t", options, pugi::encoding_utf8);
    std::string error;
    if (TextFile::WriteAll(path, out.str(), error)) return true;
    Problem("XML: cannot save " + path + ": " + error);
    return false;
}
