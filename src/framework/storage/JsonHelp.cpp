#include "framework/storage/JsonHelp.h"

#include "framework/storage/TextFile.h"
#include "framework/utils/Extend.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const engine::Color kCyan{0.0f, 1.0f, 1.0f};
const engine::Color kMagenta{1.0f, 0.0f, 1.0f};

void FileError(const std::string& text) {
    Extend::Error(Extend::Colorful(text, kCyan));
}

}  // namespace

void JsonHelp::Save(IJson& target) {
    const std::string path = target.Path();
    const JsonData data = target.Data();
    if (data.Empty()) {
        // Writing nothing over the file would lose what it holds.
        FileError("Json: " + target.ToString() + " has no data; " + path + " is left as it is");
        return;
    }
    std::string error;
    if (!TextFile::WriteAll(path, std::string(kByteOrderMark) + data.ToJson(), error)) {
        FileError("Json: cannot save " + path + ": " + error);
        return;
    }
    Extend::Log(Extend::Colorful("Json: " + target.ToString() + " save", kCyan));
}

void JsonHelp::ReadOverWrite(IJson& target) {
    const std::string path = target.Path();
    std::string text;
    if (!ReadText(path, kMagenta, text)) return;
    std::string error;
    if (!target.Data().Overwrite(text, path, error)) ReportUnreadable(error);
}

bool JsonHelp::ReadText(const std::string& path, const engine::Color& notFoundColour, std::string& text) {
    if (!TextFile::Exists(path)) {
        Extend::Error(Extend::Colorful("Json " + path + " not found", notFoundColour));
        return false;
    }
    std::string error;
    if (!TextFile::ReadAll(path, text, error)) {
        FileError("Json: cannot read " + path + ": " + error);
        return false;
    }
    if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    return true;
}

void JsonHelp::ReportUnreadable(const std::string& error) {
    // The reason starts with the path and names the place in the file.
    FileError("Json: nothing was read from " + error);
}
