#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

// The inputs the fuzzers feed and the regression tests replay. Each entry hands one input to the
// code under test as the game would meet it (a file on disk) and returns whether the outcome kept
// that code's promise: a clean result, or a clean error that was logged or returned. A crash, an
// escaped exception or a broken promise is a fault.
namespace fuzz {

using Entry = bool (*)(const std::uint8_t* data, std::size_t size);

// The device store's file, read at start-up.
bool StoreFile(const std::uint8_t* data, std::size_t size);
// A resource file (template or asset, levels among them), loaded by resource path beside the
// shipped content so its references resolve.
bool ContentFile(const std::uint8_t* data, std::size_t size);
// A file opened with the XML helper: read, edited and saved back.
bool XmlFile(const std::uint8_t* data, std::size_t size);
// A workbook read by the .xlsx reader and converted to records. An input that starts with "@@" is
// a list of parts ("@@name\n" then the part's bytes) packed into a zip first, so the fuzzer
// reaches the XML inside a package rather than stopping at its checksums.
bool Xlsx(const std::uint8_t* data, std::size_t size);
// A file read by the spreadsheet reader, which tells the format by its first bytes; the seeds are
// .xls workbooks, read by XlsReader.
bool Xls(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;  // its folder under tests/fuzz/corpus, regressions and pending
    Entry entry;
};
// For test parameter names.
inline void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

}  // namespace fuzz
