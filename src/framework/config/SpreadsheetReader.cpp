#include "framework/config/SpreadsheetReader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "framework/config/XlsReader.h"
#include "framework/config/XlsxReader.h"

namespace {

// The signature of a compound file, the container of .xls workbooks.
constexpr std::array<unsigned char, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::string_view kFormats = "; .xlsx and .xls workbooks are read";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool SpreadsheetReader::Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error,
                             bool& missing) {
    sheets.clear();
    error.clear();
    missing = false;
    std::array<unsigned char, kCompoundFile.size()> head{};
    std::size_t got = 0;
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            missing = errno == ENOENT;
            error = missing ? "no such file" : "cannot be opened (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        got = std::fread(head.data(), 1, head.size(), file.get());
    }
    if (got == head.size() && head == kCompoundFile) return XlsReader::Read(path, sheets, error);
    if (XlsxReader::Read(path, sheets, error, missing)) return true;
    if (error.rfind("not a readable zip package", 0) == 0) error += kFormats;
    return false;
}
