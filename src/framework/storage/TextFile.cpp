#include "framework/storage/TextFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

bool TextFile::Exists(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(fs::path(path), ignored);
}

bool TextFile::ReadAll(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file for reading";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "reading the file failed";
        return false;
    }
    return true;
}

bool TextFile::WriteAll(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "the path is empty";
        return false;
    }
    std::error_code code;
    const fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), code);
        if (code) {
            error = "cannot create the folder " + target.parent_path().string() + ": " + code.message();
            return false;
        }
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, code);
            error = "cannot write " + temporary;
            return false;
        }
    }
    fs::rename(temporary, target, code);
    if (code) {
        error = "cannot replace the file: " + code.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}
